#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <utility>

// The user's settings that the scale and live-change tests change, each put
// back when the test ends. New processes see them (Wine reads the stored
// metrics when a process starts).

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

// The display mode. A process on a virtual desktop of its own leaves that
// desktop's size as the monitors that every later process of the prefix
// sees, the other desktops' too, until the display settings are applied
// again.
class TSavedDisplayMode {
 public:
  TSavedDisplayMode() {
    FSaved.dmSize = sizeof(FSaved);
    FHad = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &FSaved) != 0;
  }
  ~TSavedDisplayMode() {
    if (FHad) {
      EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &FSaved, nullptr, 0, nullptr),
                DISP_CHANGE_SUCCESSFUL)
          << "the display mode is not put back";
    }
  }
  TSavedDisplayMode(const TSavedDisplayMode&) = delete;
  TSavedDisplayMode& operator=(const TSavedDisplayMode&) = delete;

 private:
  DEVMODEW FSaved{};
  bool FHad = false;
};

// A text value of the user's registry, set for the test's time.
class TSavedRegistryText {
 public:
  TSavedRegistryText(const wchar_t* Key, std::wstring Name) : FKey(Key), FName(std::move(Name)) {
    DWORD Size = 0;
    FHad = RegGetValueW(HKEY_CURRENT_USER, FKey, FName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                        &Size) == ERROR_SUCCESS;
    if (FHad) {
      FValue.resize(Size / sizeof(wchar_t));
      if (RegGetValueW(HKEY_CURRENT_USER, FKey, FName.c_str(), RRF_RT_REG_SZ, nullptr,
                       FValue.data(), &Size) != ERROR_SUCCESS) {
        FHad = false;
      }
      FValue.resize(wcsnlen(FValue.c_str(), FValue.size()));
    }
  }
  ~TSavedRegistryText() {
    if (FHad) {
      Set(FValue.c_str());
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, FKey, FName.c_str());
    }
  }
  TSavedRegistryText(const TSavedRegistryText&) = delete;
  TSavedRegistryText& operator=(const TSavedRegistryText&) = delete;
  bool Set(const wchar_t* Value) const {
    return RegSetKeyValueW(HKEY_CURRENT_USER, FKey, FName.c_str(), REG_SZ, Value,
                           static_cast<DWORD>((wcslen(Value) + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }

 private:
  const wchar_t* FKey;
  std::wstring FName;
  std::wstring FValue;
  bool FHad = false;
};
