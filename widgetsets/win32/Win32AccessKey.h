#pragma once

#include <windows.h>

// Alt+Q with any keyboard layout active. The dialog manager matches the
// character of WM_SYSCHAR against the controls' mnemonics ("&Quit"), so with
// a Cyrillic, Hebrew, Greek or Arabic layout the physical Q key (Alt+й,
// Alt+/, Alt+;, Alt+ض) would match nothing. Such a character is taken for
// the Latin letter or digit of its key's virtual key, which those layouts
// keep where the US layout has it (VK_Q for the key that types й).
namespace Win32AccessKey {

// The character to match mnemonics with for Typed, the character of
// WM_SYSCHAR, of a key whose virtual key is VirtualKey: Typed itself where
// it is a Latin letter or digit (a layout that types Latin letters has its
// own places for them, as AZERTY's Q), else the lower-case letter or the
// digit of VirtualKey where it has one, else Typed.
wchar_t Latin(wchar_t Typed, UINT VirtualKey);

// Latin() for a WM_SYSCHAR message, its key's virtual key read from its
// scan code (lParam bits 16 to 23) through the keyboard layout of this
// thread (MapVirtualKeyExW).
wchar_t ForSysChar(WPARAM Typed, LPARAM Flags);

}  // namespace Win32AccessKey
