#include <windows.h>

#include "TFormatSettings.h"
#include "Utf.h"

namespace {

// The user's choice where the control panel keeps it. Wine 8 keeps
// GetLocaleInfoEx's answers for the life of a process, so a running one
// sees another process's change only here.
std::u16string RegistryDecimalSeparator() {
  wchar_t Buffer[16] = {};
  DWORD Size = sizeof(Buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\International", L"sDecimal", RRF_RT_REG_SZ,
                   nullptr, Buffer, &Size) != ERROR_SUCCESS) {
    return {};
  }
  return reinterpret_cast<const char16_t*>(Buffer);
}

}  // namespace

// https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-getlocaleinfoex
// LOCALE_NAME_USER_DEFAULT reads the user's current choice, including a
// separator changed in the control panel after the program started.
TFormatSettings RegionalFormatSettings() {
  TFormatSettings Settings;
  if (const std::u16string Separator = RegistryDecimalSeparator(); !Separator.empty()) {
    Settings.DecimalSeparator = Utf16ToUtf8(Separator);
    return Settings;
  }
  wchar_t Buffer[16] = {};
  const int Length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, Buffer, ARRAYSIZE(Buffer));
  if (Length > 1) {
    std::u16string Separator(reinterpret_cast<const char16_t*>(Buffer), Length - 1);
    Settings.DecimalSeparator = Utf16ToUtf8(Separator);
  }
  return Settings;
}
