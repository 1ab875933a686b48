#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "NativeInput.h"
#include "OtherProcess.h"
#include "ProgramWindow.h"
#include "SavedSettings.h"
#include "ServerDpi.h"
#include "TApplication.h"
#include "TWin32WidgetSet.h"
#include "Win32ProcAddress.h"
#include "qzv417u1.h"

// The program's window at each scale: Wine gives a new process the message
// font the user chose, so each setting runs the window in a process of its
// own (ScaledWindow, started by DisplaySettings), in the entry whose
// wineserver started at the setting's LogPixels (ServerDpi.h).

namespace {

struct TSetting {
  const char* Name;
  DWORD LogPixels;
  // The message font's lfHeight to set; 0 keeps Wine's (Tahoma 8 at the DPI).
  LONG FontHeight;
  // The expected scale, in pixels per inch of the design's 96.
  int Ppi;
  // The window moved to a monitor of this DPI, and its scale there.
  UINT DpiAfter;
  int PpiAfter;
};

const TSetting Settings[] = {
    {"96 DPI", 96, 0, 96, 144, 144},
    {"120 DPI", 120, 0, 120, 168, 168},
    {"144 DPI", 144, 0, 144, 192, 192},
    {"192 DPI", 192, 0, 192, 240, 240},
    // Windows' "make text bigger" at 150 %: the font's scale is the larger.
    {"96 DPI, 1.5x message font", 96, -18, 144, 144, 216},
};

constexpr const wchar_t* CaseVariable = L"QZV_SCALE_CASE";

int ScreenDpi() {
  HDC Screen = GetDC(nullptr);
  const int Dpi = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  return Dpi;
}

LOGFONTW FontOf(HWND Window) {
  LOGFONTW Font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0)), sizeof(Font), &Font);
  return Font;
}

// The width of the icon the window shows: its own, else its class's.
int IconWidth(HWND Window, WPARAM Kind) {
  auto* Icon = reinterpret_cast<HICON>(SendMessageW(Window, WM_GETICON, Kind, 0));
  if (Icon == nullptr) {
    Icon = reinterpret_cast<HICON>(
        GetClassLongPtrW(Window, Kind == ICON_SMALL ? GCLP_HICONSM : GCLP_HICON));
  }
  ICONINFO Info{};
  if (Icon == nullptr || !GetIconInfo(Icon, &Info)) return 0;
  BITMAP Bitmap{};
  GetObjectW(Info.hbmColor != nullptr ? Info.hbmColor : Info.hbmMask, sizeof(Bitmap), &Bitmap);
  if (Info.hbmColor != nullptr) DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);
  return Bitmap.bmWidth;
}

// The DPI calls of Windows 10, which Vista's headers lack.
// https://learn.microsoft.com/windows/win32/hidpi/dpi-awareness-context
using TGetThreadDpiAwarenessContext = HANDLE(WINAPI*)();
using TContextCall = BOOL(WINAPI*)(HANDLE);
using TAreDpiAwarenessContextsEqual = BOOL(WINAPI*)(HANDLE, HANDLE);
using TGetAwarenessFromDpiAwarenessContext = int(WINAPI*)(HANDLE);
using TGetDpiForWindow = UINT(WINAPI*)(HWND);

template <class T>
T User32Call(const char* Name) {
  return Win32ProcAddress<T>(GetModuleHandleW(L"user32.dll"), Name);
}

const HANDLE PerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

// The DPI awareness this thread runs with, by name.
std::string Awareness() {
  const auto Context = User32Call<TGetThreadDpiAwarenessContext>("GetThreadDpiAwarenessContext");
  const auto Equal = User32Call<TAreDpiAwarenessContextsEqual>("AreDpiAwarenessContextsEqual");
  const auto Kind =
      User32Call<TGetAwarenessFromDpiAwarenessContext>("GetAwarenessFromDpiAwarenessContext");
  if (Context == nullptr || Equal == nullptr || Kind == nullptr) return "unknown to the system";
  if (Equal(Context(), PerMonitorAwareV2)) return "per-monitor v2";
  switch (Kind(Context())) {
    case 0:
      return "unaware";
    case 1:
      return "system";
    case 2:
      return "per-monitor";
    default:
      return "invalid";
  }
}

// The awareness a process that asks for the best gets: version 2 where the
// system knows it (Wine 10), else version 1 (Wine 8 refuses version 2).
std::string BestAwareness() {
  const auto Valid = User32Call<TContextCall>("IsValidDpiAwarenessContext");
  return Valid != nullptr && Valid(PerMonitorAwareV2) ? "per-monitor v2" : "per-monitor";
}

RECT FrameOf(HWND Window) {
  RECT Frame{};
  GetWindowRect(Window, &Frame);
  return Frame;
}

TEST(DisplaySettings, EachGivesTheWindowAtItsScale) {
  const DWORD LogPixels = ServerLogPixels();
  bool Ran = false;
  for (size_t I = 0; I < std::size(Settings); ++I) {
    const TSetting& Setting = Settings[I];
    if (Setting.LogPixels != LogPixels) continue;
    Ran = true;
    SCOPED_TRACE(Setting.Name);
    const TSavedMessageFont Font;
    if (Setting.FontHeight != 0) {
      ASSERT_TRUE(Font.SetHeight(Setting.FontHeight));
    }
    SetEnvironmentVariableW(CaseVariable, std::to_wstring(I).c_str());
    const int Code = RunOtherProcess(BesideThisProgram(L"win32_window_tests.exe") +
                                     L" --gtest_filter=ScaledWindow.*");
    SetEnvironmentVariableW(CaseVariable, nullptr);
    EXPECT_EQ(Code, 0) << "the window at " << Setting.Name << " (its output is above)";
  }
  if (!Ran) GTEST_SKIP() << "no setting at " << LogPixels << " DPI";
}

class ScaledWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    const char* Case = std::getenv("QZV_SCALE_CASE");
    if (Case == nullptr) GTEST_SKIP() << "run by DisplaySettings with the setting in place";
    S = &Settings[std::strtoul(Case, nullptr, 10)];
    ProgramWindow::SetUp();
  }

  // Every control at its definition's place and size, scaled to Ppi; the
  // labels at least as large as their text.
  void ExpectLaidOutAt(int Ppi) {
    const auto Scaled = [&](int Value) { return MulDiv(Value, Ppi, 96); };
    RECT Client{};
    GetClientRect(WindowOf(*W), &Client);
    EXPECT_NEAR(Client.right, Scaled(265), 1);
    EXPECT_NEAR(Client.bottom, Scaled(140), 1);
    for (TControl* C : {static_cast<TControl*>(W->buQuit), static_cast<TControl*>(W->buDoIt),
                        static_cast<TControl*>(W->Edit1), static_cast<TControl*>(W->Edit6),
                        static_cast<TControl*>(W->laAnsText), static_cast<TControl*>(W->laAns)}) {
      SCOPED_TRACE(C->Name());
      const NativeInput::TRect R = NativeInput::NativeBounds(*C);
      EXPECT_NEAR(R.Left, Scaled(C->Left()), 1);
      EXPECT_NEAR(R.Top, Scaled(C->Top()), 1);
      if (dynamic_cast<TLabel*>(C) != nullptr) {
        EXPECT_GE(R.Width, NativeInput::TextWidth(*C));
        EXPECT_GE(R.Height, -FontOf(WindowOf(*C)).lfHeight) << "lower than its font's em";
      } else {
        EXPECT_NEAR(R.Width, Scaled(C->Width()), 1);
        EXPECT_NEAR(R.Height, Scaled(C->Height()), 1);
      }
    }
    EXPECT_LE(NativeInput::NativeBounds(*W->laAnsText).Left +
                  NativeInput::NativeBounds(*W->laAnsText).Width,
              NativeInput::NativeBounds(*W->laAns).Left)
        << "\"Answer is: \" runs into the answer";
  }

  const TSetting* S = nullptr;
};

TEST_F(ScaledWindow, IsTheDesignScaledAndFollowsADpiChange) {
  ASSERT_EQ(ScreenDpi(), static_cast<int>(S->LogPixels)) << "LogPixels did not take effect";
  HWND Form = WindowOf(*W);
  EXPECT_EQ(Awareness(), BestAwareness());
  if (const auto ForWindow = User32Call<TGetDpiForWindow>("GetDpiForWindow")) {
    ASSERT_EQ(ForWindow(Form), S->LogPixels) << "the monitor is at another DPI than LogPixels";
  }
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof(Metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0));
  if (S->FontHeight != 0) {
    EXPECT_EQ(Metrics.lfMessageFont.lfHeight, S->FontHeight);
  }
  const LONG FontHeight = Metrics.lfMessageFont.lfHeight;
  EXPECT_EQ(FontOf(WindowOf(*W->buDoIt)).lfHeight, FontHeight);
  EXPECT_EQ(FontOf(WindowOf(*W->laAns)).lfHeight, FontHeight);

  ExpectLaidOutAt(S->Ppi);
  NativeInput::Click(*W->buDoIt);
  ExpectLaidOutAt(S->Ppi);
  EXPECT_EQ(IconWidth(Form, ICON_SMALL), GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(IconWidth(Form, ICON_BIG), GetSystemMetrics(SM_CXICON));

  // At the designed place when the frame fits on the work area there,
  // moved just onto it otherwise.
  const RECT Frame = FrameOf(Form);
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof(Monitor);
  GetMonitorInfoW(MonitorFromWindow(Form, MONITOR_DEFAULTTONEAREST), &Monitor);
  const RECT& Work = Monitor.rcWork;
  const LONG Left = MulDiv(567, S->Ppi, 96), Top = MulDiv(285, S->Ppi, 96);
  if (Left + (Frame.right - Frame.left) <= Work.right &&
      Top + (Frame.bottom - Frame.top) <= Work.bottom) {
    EXPECT_EQ(Frame.left, Left);
    EXPECT_EQ(Frame.top, Top);
  } else {
    EXPECT_TRUE(Frame.left >= Work.left && Frame.top >= Work.top && Frame.right <= Work.right &&
                Frame.bottom <= Work.bottom)
        << Frame.left << "," << Frame.top << " to " << Frame.right << "," << Frame.bottom;
    EXPECT_TRUE(Frame.right == Work.right || Frame.bottom == Work.bottom) << "moved too far";
  }

  // Wine sends no WM_DPICHANGED; Windows sends it with the frame scaled to
  // the new DPI, where the window is to go.
  const UINT Dpi = S->DpiAfter;
  RECT Suggested{100, 50, 100 + MulDiv(Frame.right - Frame.left, Dpi, S->LogPixels),
                 50 + MulDiv(Frame.bottom - Frame.top, Dpi, S->LogPixels)};
  SendMessageW(Form, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(Dpi, Dpi),
               reinterpret_cast<LPARAM>(&Suggested));
  NativeInput::ProcessEvents();
  const RECT Moved = FrameOf(Form);
  EXPECT_EQ(Moved.left, 100);
  EXPECT_EQ(Moved.top, 50);
  EXPECT_NEAR(FontOf(WindowOf(*W->buDoIt)).lfHeight, MulDiv(FontHeight, Dpi, S->LogPixels), 1);
  EXPECT_NEAR(IconWidth(Form, ICON_SMALL), MulDiv(GetSystemMetrics(SM_CXSMICON), Dpi, S->LogPixels),
              1);
  ExpectLaidOutAt(S->PpiAfter);
}

}  // namespace
