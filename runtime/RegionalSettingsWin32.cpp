#include <windows.h>

#include "TFormatSettings.h"
#include "Utf.h"

// https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-getlocaleinfoex
// LOCALE_NAME_USER_DEFAULT reads the user's current choice, including a
// separator changed in the control panel after the program started.
TFormatSettings RegionalFormatSettings() {
  TFormatSettings settings;
  wchar_t buffer[16] = {};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, ARRAYSIZE(buffer));
  if (length > 1) {
    std::u16string separator(reinterpret_cast<const char16_t*>(buffer), length - 1);
    settings.DecimalSeparator = Utf16ToUtf8(separator);
  }
  return settings;
}
