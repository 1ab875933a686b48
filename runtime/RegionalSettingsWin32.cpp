#include <windows.h>

#include "TFormatSettings.h"
#include "Utf.h"

// https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-getlocaleinfoex
// LOCALE_NAME_USER_DEFAULT reads the user's current choice, including a
// separator changed in the control panel after the program started.
TFormatSettings RegionalFormatSettings() {
  TFormatSettings Settings;
  wchar_t Buffer[16] = {};
  const int Length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, Buffer, ARRAYSIZE(Buffer));
  if (Length > 1) {
    std::u16string Separator(reinterpret_cast<const char16_t*>(Buffer), Length - 1);
    Settings.DecimalSeparator = Utf16ToUtf8(Separator);
  }
  return Settings;
}
