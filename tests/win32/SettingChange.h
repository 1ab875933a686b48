#pragma once

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <string>

// Changes a user setting as the control panel does and announces it to
// every window; change_setting.exe makes these from a process of its own.
//   decimal SEPARATOR   the decimal separator ("intl")
//   messagefont HEIGHT  the message font's lfHeight (SPI_SETNONCLIENTMETRICS)
//   buttonface RRGGBB   the colour of buttons and dialogs, stored and set
//                       (SetSysColors)
//   highcontrast on|off high contrast (SPI_SETHIGHCONTRAST)
//   theme any           announces a new visual style (WM_THEMECHANGED)
//   theme dark          dark colours for windows, fields and buttons,
//                       stored and set, then WM_THEMECHANGED
// Returns 0 when the change was made, 1 when it failed, 2 for a WHAT it does
// not know and 3 when the system has no such setting.
namespace SettingChange {

constexpr int Unsupported = 3;

inline bool Announce(UINT Message, WPARAM What, const wchar_t* Area) {
  DWORD_PTR Result = 0;
  return SendMessageTimeoutW(HWND_BROADCAST, Message, What, reinterpret_cast<LPARAM>(Area),
                             SMTO_ABORTIFHUNG, 10000, &Result) != 0;
}

inline bool SetMessageFont(LONG Height) {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof(Metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0)) return false;
  Metrics.lfMessageFont.lfHeight = Height;
  // SPIF_SENDCHANGE broadcasts WM_SETTINGCHANGE itself.
  return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(Metrics), &Metrics,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != 0;
}

// A system colour and the name the control panel keeps it under.
struct TSystemColour {
  INT Element;
  const wchar_t* Name;
};

// The colours a visual style sets for windows, fields and buttons.
constexpr TSystemColour StyleColours[] = {{COLOR_WINDOW, L"Window"},
                                          {COLOR_WINDOWTEXT, L"WindowText"},
                                          {COLOR_BTNFACE, L"ButtonFace"},
                                          {COLOR_BTNTEXT, L"ButtonText"}};

// Where the control panel keeps it, for the processes that start later, and
// for this one.
inline bool SetColour(const TSystemColour& Colour, unsigned long Rgb) {
  const BYTE Red = (Rgb >> 16) & 0xff, Green = (Rgb >> 8) & 0xff, Blue = Rgb & 0xff;
  const std::wstring Stored =
      std::to_wstring(Red) + L" " + std::to_wstring(Green) + L" " + std::to_wstring(Blue);
  if (RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Colors", Colour.Name, REG_SZ,
                      Stored.c_str(),
                      static_cast<DWORD>((Stored.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
    return false;
  }
  const COLORREF Value = RGB(Red, Green, Blue);
  // SetSysColors broadcasts WM_SYSCOLORCHANGE itself.
  return SetSysColors(1, &Colour.Element, &Value) != 0;
}

inline bool SetButtonFace(unsigned long Rgb) { return SetColour(StyleColours[2], Rgb); }

// What picking a dark visual style changes for the classic controls: their
// system colours, then the style itself (WM_THEMECHANGED).
inline bool SetDarkStyle() {
  const unsigned long Dark[] = {0x202020, 0xf0f0f0, 0x303030, 0xf0f0f0};
  for (size_t I = 0; I < std::size(StyleColours); ++I) {
    if (!SetColour(StyleColours[I], Dark[I])) return false;
  }
  return Announce(WM_THEMECHANGED, 0, nullptr);
}

inline int SetHighContrast(bool On) {
  HIGHCONTRASTW Contrast{};
  Contrast.cbSize = sizeof(Contrast);
  Contrast.dwFlags = On ? HCF_HIGHCONTRASTON : 0;
  // Wine 8 refuses it: it has no high contrast.
  return SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(Contrast), &Contrast,
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
             ? 0
             : Unsupported;
}

inline int Make(const std::wstring& What, const wchar_t* Value) {
  if (What == L"decimal") {
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Value)) return 1;
    return Announce(WM_SETTINGCHANGE, 0, L"intl") ? 0 : 1;
  }
  if (What == L"messagefont") return SetMessageFont(std::wcstol(Value, nullptr, 10)) ? 0 : 1;
  if (What == L"buttonface") return SetButtonFace(std::wcstoul(Value, nullptr, 16)) ? 0 : 1;
  if (What == L"highcontrast") return SetHighContrast(std::wstring(Value) == L"on");
  // What the system sends every top-level window once the user has picked
  // another visual style.
  if (What == L"theme") {
    if (std::wstring(Value) == L"dark") return SetDarkStyle() ? 0 : 1;
    return Announce(WM_THEMECHANGED, 0, nullptr) ? 0 : 1;
  }
  return 2;
}

}  // namespace SettingChange
