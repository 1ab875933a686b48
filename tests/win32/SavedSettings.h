#pragma once

#include <windows.h>

// The user's settings that the scale and live-change tests change, each put
// back when the test ends. New processes see them (Wine reads LogPixels and
// the stored metrics when a process starts).

// The DPI, as the control panel stores it.
class TSavedLogPixels {
 public:
  TSavedLogPixels() {
    DWORD Size = sizeof(FValue);
    FHad = RegGetValueW(HKEY_CURRENT_USER, Key, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &FValue,
                        &Size) == ERROR_SUCCESS;
  }
  ~TSavedLogPixels() {
    if (FHad) {
      Set(FValue);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, Key, L"LogPixels");
    }
  }
  TSavedLogPixels(const TSavedLogPixels&) = delete;
  TSavedLogPixels& operator=(const TSavedLogPixels&) = delete;
  static bool Set(DWORD Value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, Key, L"LogPixels", REG_DWORD, &Value,
                           sizeof(Value)) == ERROR_SUCCESS;
  }

 private:
  static constexpr const wchar_t* Key = L"Control Panel\\Desktop";
  DWORD FValue = 96;
  bool FHad = false;
};

// The message font, among the other non-client metrics.
class TSavedMessageFont {
 public:
  TSavedMessageFont() {
    FSaved.cbSize = sizeof(FSaved);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(FSaved), &FSaved, 0);
  }
  ~TSavedMessageFont() { Write(FSaved); }
  TSavedMessageFont(const TSavedMessageFont&) = delete;
  TSavedMessageFont& operator=(const TSavedMessageFont&) = delete;
  bool SetHeight(LONG Height) const {
    NONCLIENTMETRICSW Changed = FSaved;
    Changed.lfMessageFont.lfHeight = Height;
    return Write(Changed);
  }

 private:
  static bool Write(NONCLIENTMETRICSW Metrics) {
    return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(Metrics), &Metrics,
                                 SPIF_UPDATEINIFILE) != 0;
  }
  NONCLIENTMETRICSW FSaved{};
};
