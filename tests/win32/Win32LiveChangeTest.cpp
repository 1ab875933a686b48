#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "ClientCapture.h"
#include "NativeInput.h"
#include "OtherProcess.h"
#include "ProgramWindow.h"
#include "SavedSettings.h"
#include "ServerDpi.h"
#include "SettingChange.h"

// After a change while it runs, the window must look exactly as a fresh start
// at the new setting: its client area, captured once the change has settled
// (DoIt pressed, the focus on Quit, the pointer outside), against a fresh
// instance's, captured twice first to be sure the capture itself is stable.
// No tolerance. Wine gives each process the settings it starts with, so the
// window before the change (LiveWindow, role "live") and the fresh one
// (role "fresh") each run in a process of their own, started by the tests
// below with the setting in place; a case's DPI is the LogPixels of the
// entry that runs it (ServerDpi.h).

namespace {

struct TLiveCase {
  const char* Name;
  DWORD LogPixels;
  // change_setting.exe's arguments: the setting the window starts with
  // (null: as it is), and the change made while it runs.
  const wchar_t* Before;
  const wchar_t* What;
  const wchar_t* Value;
  // Made in the window's own process: Wine 8 keeps the system colours per
  // process, so that another's change reaches no running program.
  bool InProcess = false;
};

const TLiveCase LiveCases[] = {
    {"a larger message font at 96 DPI", 96, L"messagefont -11", L"messagefont", L"-18"},
    {"a smaller message font at 96 DPI", 96, L"messagefont -18", L"messagefont", L"-11"},
    {"a larger message font at 144 DPI", 144, L"messagefont -16", L"messagefont", L"-27"},
    {"a smaller message font at 144 DPI", 144, L"messagefont -27", L"messagefont", L"-16"},
    {"another colour of buttons and dialogs", 96, nullptr, L"buttonface", L"3366cc", true},
    {"high contrast turned on", 96, nullptr, L"highcontrast", L"on"},
    {"high contrast turned off", 96, L"highcontrast on", L"highcontrast", L"off"},
    {"another visual style", 96, nullptr, L"theme", L"any"},
    {"a visual style with new system colours", 96, nullptr, L"theme", L"dark", true},
};

// WM_DPICHANGED as no display sends it, each followed by a sane change to
// 192 DPI: the window must then be a fresh start's at 192.
struct THostileCase {
  const char* Name;
  UINT Dpi;
  // send_dpi_changed.exe's frame; null: the frame scaled to 192 DPI.
  const wchar_t* Frame;
};

const THostileCase HostileCases[] = {
    {"DPI 0", 0, nullptr},
    {"DPI 1", 1, nullptr},
    {"DPI 47", 47, nullptr},
    {"DPI 961", 961, nullptr},
    {"DPI 65535", 65535, nullptr},
    {"a frame larger than any screen", 192, L"-32768,-32768,32767,32767"},
    {"a frame off the virtual screen", 192, L"-30000,-30000,-29000,-29500"},
    {"no frame", 192, L"null"},
    {"a frame where nothing is mapped", 192, L"unmapped"},
};

constexpr UINT SaneDpi = 192;

int ChangeSetting(const std::wstring& Arguments) {
  return RunOtherProcess(BesideThisProgram(L"change_setting.exe") + L" " + Arguments);
}

std::wstring TempFile(const std::wstring& Name) {
  wchar_t Folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, Folder);
  return std::wstring(Folder) + L"qzv417-" + Name + L".capture";
}

// Runs LiveWindow in a process of its own in Role, its captures going to
// files named after Capture; its exit code.
int RunWindow(const std::wstring& Role, const std::wstring& Capture) {
  SetEnvironmentVariableW(L"QZV_LIVE_ROLE", Role.c_str());
  SetEnvironmentVariableW(L"QZV_CAPTURE", Capture.c_str());
  const int Code =
      RunOtherProcess(BesideThisProgram(L"win32_live_tests.exe") + L" --gtest_filter=LiveWindow.*");
  SetEnvironmentVariableW(L"QZV_LIVE_ROLE", nullptr);
  SetEnvironmentVariableW(L"QZV_CAPTURE", nullptr);
  return Code;
}

// The colours and high contrast, put back when the test ends.
class TSavedColours {
 public:
  TSavedColours() {
    for (size_t I = 0; I < std::size(SettingChange::StyleColours); ++I) {
      FColours[I] = GetSysColor(SettingChange::StyleColours[I].Element);
    }
  }
  ~TSavedColours() {
    for (size_t I = 0; I < std::size(SettingChange::StyleColours); ++I) {
      const COLORREF C = FColours[I];
      SettingChange::SetColour(SettingChange::StyleColours[I],
                               (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C));
    }
    HIGHCONTRASTW Contrast{};
    Contrast.cbSize = sizeof(Contrast);
    SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(Contrast), &Contrast, SPIF_UPDATEINIFILE);
  }
  TSavedColours(const TSavedColours&) = delete;
  TSavedColours& operator=(const TSavedColours&) = delete;

 private:
  COLORREF FColours[std::size(SettingChange::StyleColours)]{};
};

TEST(LiveChange, LeavesTheWindowAsAFreshStartAtTheNewSettingShowsIt) {
  const DWORD LogPixels = ServerLogPixels();
  bool Ran = false;
  for (size_t I = 0; I < std::size(LiveCases); ++I) {
    const TLiveCase& Case = LiveCases[I];
    if (Case.LogPixels != LogPixels) continue;
    Ran = true;
    SCOPED_TRACE(Case.Name);
    const TSavedMessageFont Font;
    const TSavedColours Colours;
    if (Case.Before != nullptr) {
      const int Code = ChangeSetting(Case.Before);
      if (Code == SettingChange::Unsupported) {
        std::cout << "[ NOT HERE ] " << Case.Name << ": the system has no such setting\n";
        continue;
      }
      ASSERT_EQ(Code, 0);
    }
    const std::wstring Live = TempFile(L"live"), Fresh = TempFile(L"fresh");
    DeleteFileW(Live.c_str());
    DeleteFileW(Fresh.c_str());
    const int Code = RunWindow(L"live:" + std::to_wstring(I), Live);
    if (Code == SettingChange::Unsupported) {
      std::cout << "[ NOT HERE ] " << Case.Name << ": the system has no such setting\n";
      continue;
    }
    EXPECT_EQ(Code, 0) << "the running window";
    EXPECT_EQ(RunWindow(L"fresh", Fresh), 0) << "the fresh window";
    const TClientCapture After = TClientCapture::Read(Live);
    const TClientCapture Started = TClientCapture::Read(Fresh);
    ASSERT_FALSE(Started.Pixels.empty());
    EXPECT_TRUE(After == Started) << Difference(After, Started);
  }
  if (!Ran) GTEST_SKIP() << "no case at " << LogPixels << " DPI";
}

// The window starts at 96 DPI, in the entry whose server runs at it, and
// leaves its captures; the entry at SaneDpi, which CTest runs after it (a
// fixture), holds them to a fresh start there.
TEST(LiveChange, AHostileDpiChangeLeavesNoTraceOnceASaneOneFollows) {
  const std::wstring Live = TempFile(L"hostile");
  if (ServerLogPixels() == 96) {
    for (size_t I = 0; I < std::size(HostileCases); ++I) {
      DeleteFileW((Live + std::to_wstring(I)).c_str());
    }
    EXPECT_EQ(RunWindow(L"hostile", Live), 0) << "the running window";
    return;
  }
  if (ServerLogPixels() != SaneDpi) GTEST_SKIP() << "run at 96 and " << SaneDpi << " DPI";
  const std::wstring Fresh = TempFile(L"fresh");
  DeleteFileW(Fresh.c_str());
  ASSERT_EQ(RunWindow(L"fresh", Fresh), 0) << "the fresh window";
  const TClientCapture Started = TClientCapture::Read(Fresh);
  ASSERT_FALSE(Started.Pixels.empty());
  for (size_t I = 0; I < std::size(HostileCases); ++I) {
    SCOPED_TRACE(HostileCases[I].Name);
    const std::wstring File = Live + std::to_wstring(I);
    const TClientCapture After = TClientCapture::Read(File);
    DeleteFileW(File.c_str());
    ASSERT_FALSE(After.Pixels.empty()) << "no capture at 96 DPI: its entry did not run first";
    EXPECT_TRUE(After == Started) << Difference(After, Started);
  }
}

// The frame after ten DPI round trips (96 -> 144 -> 96), each with the frame
// Windows suggests, must be where it started, to the pixel; at 144 the client
// area is 1.5 times the design's, 265 x 1.5 rounding to 398 as everywhere.
TEST(LiveChange, TenDpiRoundTripsLeaveTheWindowWhereItStarted) {
  if (ServerLogPixels() != 96) GTEST_SKIP() << "run at 96 DPI";
  EXPECT_EQ(RunWindow(L"round trips", TempFile(L"round-trips")), 0);
}

class LiveWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    const char* Role = std::getenv("QZV_LIVE_ROLE");
    const wchar_t* Capture = _wgetenv(L"QZV_CAPTURE");
    if (Role == nullptr || Capture == nullptr) GTEST_SKIP() << "run by LiveChange";
    FRole = Role;
    FCapture = Capture;
    ProgramWindow::SetUp();
    NativeInput::Click(*W->buDoIt);
  }

  TClientCapture Settled() {
    SetFocus(WindowOf(*W->buQuit));
    SetCursorPos(0, 0);
    for (int I = 0; I < 5; ++I) {
      NativeInput::ProcessEvents();
      Sleep(60);
    }
    return TClientCapture::Of(WindowOf(*W));
  }

  RECT Frame() const {
    RECT Frame{};
    GetWindowRect(WindowOf(*W), &Frame);
    return Frame;
  }

  // Sends WM_DPICHANGED from another process, with the frame given, or the
  // window's frame scaled from the DPI it is at to Dpi.
  void SendDpiChanged(UINT Dpi, const wchar_t* Given) {
    std::wstring Frame = Given != nullptr ? Given : L"";
    if (Given == nullptr) {
      const RECT F = this->Frame();
      Frame = std::to_wstring(F.left) + L"," + std::to_wstring(F.top) + L"," +
              std::to_wstring(F.left + MulDiv(F.right - F.left, static_cast<int>(Dpi), FDpi)) +
              L"," + std::to_wstring(F.top + MulDiv(F.bottom - F.top, static_cast<int>(Dpi), FDpi));
    }
    const auto Window = reinterpret_cast<INT_PTR>(WindowOf(*W));
    ASSERT_EQ(RunOtherProcess(BesideThisProgram(L"send_dpi_changed.exe") + L" " +
                              std::to_wstring(Window) + L" " + std::to_wstring(Dpi) + L" " + Frame),
              0);
    if (Dpi >= 48 && Dpi <= 960) FDpi = static_cast<int>(Dpi);
  }

  std::string FRole;
  std::wstring FCapture;
  int FDpi = 96;
};

TEST_F(LiveWindow, IsCapturedInItsRole) {
  if (FRole == "fresh") {
    const TClientCapture First = Settled();
    const TClientCapture Second = Settled();
    ASSERT_FALSE(First.Pixels.empty());
    ASSERT_TRUE(First == Second) << "the capture is not stable: " << Difference(First, Second);
    ASSERT_TRUE(First.Write(FCapture));
  } else if (FRole.starts_with("live:")) {
    const TLiveCase& Case = LiveCases[std::strtoul(FRole.c_str() + 5, nullptr, 10)];
    const int Code = Case.InProcess ? SettingChange::Make(Case.What, Case.Value)
                                    : ChangeSetting(std::wstring(Case.What) + L" " + Case.Value);
    // The process's exit code tells the test that started it.
    if (Code == SettingChange::Unsupported) std::exit(Code);
    ASSERT_EQ(Code, 0);
    ASSERT_TRUE(Settled().Write(FCapture));
  } else if (FRole == "hostile") {
    for (size_t I = 0; I < std::size(HostileCases); ++I) {
      const THostileCase& Case = HostileCases[I];
      SCOPED_TRACE(Case.Name);
      const TClientCapture Before = Settled();
      const RECT FrameBefore = Frame();
      SendDpiChanged(Case.Dpi, Case.Frame);
      if (Case.Dpi != SaneDpi) {
        EXPECT_TRUE(Settled() == Before) << "a DPI no display has changed the window";
        const RECT FrameAfter = Frame();
        EXPECT_TRUE(EqualRect(&FrameBefore, &FrameAfter)) << "and moved it";
      }
      SendDpiChanged(SaneDpi, nullptr);
      EXPECT_TRUE(Settled().Write(FCapture + std::to_wstring(I)));
      SendDpiChanged(96, nullptr);
    }
  } else if (FRole == "round trips") {
    const RECT Start = Frame();
    for (int Trip = 1; Trip <= 10; ++Trip) {
      SCOPED_TRACE("trip " + std::to_string(Trip));
      for (const auto& [Dpi, Client] :
           {std::pair{144, SIZE{398, 210}}, std::pair{96, SIZE{265, 140}}}) {
        SendDpiChanged(Dpi, nullptr);
        NativeInput::ProcessEvents();
        RECT Area{};
        GetClientRect(WindowOf(*W), &Area);
        EXPECT_EQ(Area.right, Client.cx) << Dpi << " DPI";
        EXPECT_EQ(Area.bottom, Client.cy) << Dpi << " DPI";
      }
      const RECT Now = Frame();
      ASSERT_TRUE(EqualRect(&Start, &Now))
          << "the frame at " << Now.left << "," << Now.top << " " << Now.right - Now.left << "x"
          << Now.bottom - Now.top << ", started at " << Start.left << "," << Start.top << " "
          << Start.right - Start.left << "x" << Start.bottom - Start.top;
    }
  } else {
    FAIL() << "unknown role " << FRole;
  }
}

// A small screen: Wine's virtual desktop of that size, for the window's
// process alone (named desktops take their size from Wine's registry key).
struct TSmallScreenCase {
  const char* Name;
  const wchar_t* Size;
  DWORD LogPixels;
  const wchar_t* Font;  // change_setting.exe's messagefont, or null
};

const TSmallScreenCase SmallScreenCases[] = {
    {"800x600 at 192 DPI, a 44 px font", L"800x600", 192, L"messagefont -44"},
    {"1024x768 at 144 DPI", L"1024x768", 144, nullptr},
};

// A desktop keeps the size it was made with: one for each size. Its size in
// the registry and the display mode are put back once it has run.
int RunOnDesktop(const wchar_t* Size) {
  const std::wstring Desktop = std::wstring(L"qzv417-") + Size;
  const TSavedDisplayMode Mode;
  const TSavedRegistryText DesktopSize(L"Software\\Wine\\Explorer\\Desktops", Desktop);
  if (!DesktopSize.Set(Size)) return -1;
  SetEnvironmentVariableW(L"QZV_SMALL_SCREEN", Size);
  const int Code = RunOtherProcess(
      BesideThisProgram(L"win32_live_tests.exe") + L" --gtest_filter=SmallScreenWindow.*",
      Desktop.c_str());
  SetEnvironmentVariableW(L"QZV_SMALL_SCREEN", nullptr);
  return Code;
}

TEST(SmallScreen, HoldsTheWholeWindowAndEveryControl) {
  bool Ran = false;
  for (const TSmallScreenCase& Case : SmallScreenCases) {
    if (Case.LogPixels != ServerLogPixels()) continue;
    Ran = true;
    SCOPED_TRACE(Case.Name);
    const TSavedMessageFont Font;
    if (Case.Font != nullptr) {
      ASSERT_EQ(ChangeSetting(Case.Font), 0);
    }
    EXPECT_EQ(RunOnDesktop(Case.Size), 0) << "the window on " << Case.Name;
  }
  if (!Ran) GTEST_SKIP() << "no case at " << ServerLogPixels() << " DPI";
}

class SmallScreenWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    if (_wgetenv(L"QZV_SMALL_SCREEN") == nullptr) GTEST_SKIP() << "run by SmallScreen";
    ProgramWindow::SetUp();
  }
};

bool Inside(const RECT& Inner, const RECT& Outer) {
  return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
         Inner.bottom <= Outer.bottom;
}

TEST_F(SmallScreenWindow, HasEveryControlOnTheWorkArea) {
  HWND Form = WindowOf(*W);
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof(Monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(Form, MONITOR_DEFAULTTONEAREST), &Monitor));
  const RECT& Work = Monitor.rcWork;
  const std::wstring Size = std::to_wstring(Monitor.rcMonitor.right - Monitor.rcMonitor.left) +
                            L"x" +
                            std::to_wstring(Monitor.rcMonitor.bottom - Monitor.rcMonitor.top);
  ASSERT_EQ(Size, _wgetenv(L"QZV_SMALL_SCREEN")) << "not on a screen of that size";
  NativeInput::Click(*W->buDoIt);
  NativeInput::ProcessEvents();
  RECT Frame{};
  GetWindowRect(Form, &Frame);
  EXPECT_TRUE(Inside(Frame, Work)) << "the frame";
  for (TControl* Control : Controls()) {
    RECT Bounds{};
    GetWindowRect(WindowOf(*Control), &Bounds);
    EXPECT_TRUE(Inside(Bounds, Work)) << Control->Name();
  }
  EXPECT_LE(NativeInput::NativeBounds(*W->laAnsText).Left +
                NativeInput::NativeBounds(*W->laAnsText).Width,
            NativeInput::NativeBounds(*W->laAns).Left)
      << "\"Answer is: \" runs into the answer";
  const TSize Min = NativeInput::MinClientSize(*W);
  RECT Client{};
  GetClientRect(Form, &Client);
  EXPECT_LE(Min.Width, Client.right);
  EXPECT_LE(Min.Height, Client.bottom);
}

}  // namespace
