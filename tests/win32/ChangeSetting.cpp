#include <windows.h>

#include <cwchar>
#include <string>

// change_setting.exe WHAT VALUE: changes a user setting as the control panel
// does, from a process of its own, and announces it to every window:
//   decimal SEPARATOR   the decimal separator ("intl")
//   messagefont HEIGHT  the message font's lfHeight (SPI_SETNONCLIENTMETRICS)
//   buttonface RRGGBB   the colour of buttons and dialogs (SetSysColors)
//   highcontrast on|off high contrast (SPI_SETHIGHCONTRAST)
//   theme any           announces a new visual style (WM_THEMECHANGED)
// Exits with 0 when the change was made.

namespace {

bool Announce(WPARAM What, const wchar_t* Area) {
  DWORD_PTR Result = 0;
  return SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, What,
                             reinterpret_cast<LPARAM>(Area), SMTO_ABORTIFHUNG, 10000,
                             &Result) != 0;
}

bool SetMessageFont(LONG Height) {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof(Metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0)) return false;
  Metrics.lfMessageFont.lfHeight = Height;
  // SPIF_SENDCHANGE broadcasts WM_SETTINGCHANGE itself.
  return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(Metrics), &Metrics,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != 0;
}

bool SetButtonFace(unsigned long Rgb) {
  const INT Elements[] = {COLOR_BTNFACE};
  const COLORREF Colours[] = {RGB((Rgb >> 16) & 0xff, (Rgb >> 8) & 0xff, Rgb & 0xff)};
  // SetSysColors broadcasts WM_SYSCOLORCHANGE itself.
  return SetSysColors(1, Elements, Colours) != 0;
}

bool SetHighContrast(bool On) {
  HIGHCONTRASTW Contrast{};
  Contrast.cbSize = sizeof(Contrast);
  Contrast.dwFlags = On ? HCF_HIGHCONTRASTON : 0;
  return SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(Contrast), &Contrast,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != 0;
}

// What the system sends every top-level window once the user has picked
// another visual style.
bool AnnounceTheme() {
  DWORD_PTR Result = 0;
  return SendMessageTimeoutW(HWND_BROADCAST, WM_THEMECHANGED, 0, 0, SMTO_ABORTIFHUNG, 10000,
                             &Result) != 0;
}

}  // namespace

int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 3) return 2;
  const std::wstring What = Argv[1];
  if (What == L"decimal") {
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Argv[2])) return 1;
    return Announce(0, L"intl") ? 0 : 1;
  }
  if (What == L"messagefont") return SetMessageFont(std::wcstol(Argv[2], nullptr, 10)) ? 0 : 1;
  if (What == L"buttonface") return SetButtonFace(std::wcstoul(Argv[2], nullptr, 16)) ? 0 : 1;
  if (What == L"highcontrast") return SetHighContrast(std::wstring(Argv[2]) == L"on") ? 0 : 1;
  if (What == L"theme") return AnnounceTheme() ? 0 : 1;
  return 2;
}
