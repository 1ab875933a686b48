/*
 * Turns the character of an Alt key press into one that can match a Latin mnemonic. ForSysChar
 * finds the key's virtual key and hands it to Latin, which makes the choice.
 */
#include "Win32AccessKey.h"

namespace {

bool IsLatinLetterOrDigit(wchar_t C) {
  return (C >= L'a' && C <= L'z') || (C >= L'A' && C <= L'Z') || (C >= L'0' && C <= L'9');
}

}  // namespace

namespace Win32AccessKey {

// Virtual keys 'A' to 'Z' and '0' to '9' are those characters' codes.
// https://learn.microsoft.com/windows/win32/inputdev/virtual-key-codes
wchar_t Latin(wchar_t Typed, UINT VirtualKey) {
  if (IsLatinLetterOrDigit(Typed)) return Typed;
  // For й on the key of VK_Q, 'Q' - 'A' + L'a' gives q.
  if (VirtualKey >= 'A' && VirtualKey <= 'Z') return static_cast<wchar_t>(VirtualKey - 'A' + L'a');
  if (VirtualKey >= '0' && VirtualKey <= '9') return static_cast<wchar_t>(VirtualKey);
  return Typed;
}

// https://learn.microsoft.com/windows/win32/inputdev/wm-syschar
wchar_t ForSysChar(WPARAM Typed, LPARAM Flags) {
  const auto Character = static_cast<wchar_t>(Typed);
  if (IsLatinLetterOrDigit(Character)) return Character;
  const UINT Scan = (static_cast<UINT>(Flags) >> 16) & 0xff;
  // A scan code without a virtual key maps to 0, so Latin returns Character unchanged.
  return Latin(Character, MapVirtualKeyExW(Scan, MAPVK_VSC_TO_VK, GetKeyboardLayout(0)));
}

}  // namespace Win32AccessKey
