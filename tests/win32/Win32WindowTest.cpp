#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "NativeInput.h"
#include "OtherProcess.h"
#include "ProgramWindow.h"
#include "TApplication.h"
#include "TFormatSettings.h"
#include "TWin32WidgetSet.h"
#include "qzv417u1.h"

// The program's window as Windows has it: the native classes, styles and
// font of its controls, the application window, and the regional settings
// changing under the running program.

namespace {

TWin32WidgetSet& Win32() { return static_cast<TWin32WidgetSet&>(WidgetSet()); }

std::wstring ClassOf(HWND Window) {
  wchar_t Name[64] = {};
  GetClassNameW(Window, Name, 64);
  return Name;
}

std::wstring TextOf(HWND Window) {
  std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Window)) + 1, L'\0');
  Text.resize(
      static_cast<size_t>(GetWindowTextW(Window, Text.data(), static_cast<int>(Text.size()))));
  return Text;
}

LOGFONTW MessageFont() {
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof(Metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);
  return Metrics.lfMessageFont;
}

struct TNativeKind {
  std::string_view ControlClass;
  const wchar_t* Class;
  DWORD Style;      // all of these bits
  DWORD ExStyle;    // all of these bits
  DWORD Forbidden;  // none of these
};

TEST_F(ProgramWindow, ControlsAreTheSystemsOwnInItsMessageFont) {
  const TNativeKind Kinds[] = {
      {"TButton", L"Button", WS_TABSTOP | WS_VISIBLE, 0, 0},
      {"TEdit", L"Edit", WS_TABSTOP | WS_VISIBLE | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
       ES_MULTILINE | ES_READONLY},
      // A label never takes the focus and shows an ampersand as it is.
      {"TLabel", L"Static", WS_VISIBLE | SS_NOPREFIX, 0, WS_TABSTOP},
  };
  const LOGFONTW Expected = MessageFont();
  for (TControl* Control : Controls()) {
    HWND Window = WindowOf(*Control);
    const DWORD Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
    const DWORD ExStyle = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE));
    for (const TNativeKind& K : Kinds) {
      if (Control->ClassName() != K.ControlClass) continue;
      EXPECT_EQ(lstrcmpiW(ClassOf(Window).c_str(), K.Class), 0) << Control->Name();
      EXPECT_EQ(Style & K.Style, K.Style) << Control->Name();
      EXPECT_EQ(ExStyle & K.ExStyle, K.ExStyle) << Control->Name();
      EXPECT_EQ(Style & K.Forbidden, 0u) << Control->Name();
    }
    LOGFONTW Font{};
    auto* Handle = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0));
    ASSERT_NE(Handle, nullptr) << Control->Name() << " has the system font";
    ASSERT_NE(GetObjectW(Handle, sizeof(Font), &Font), 0);
    EXPECT_STREQ(Font.lfFaceName, Expected.lfFaceName) << Control->Name();
    EXPECT_EQ(Font.lfHeight, Expected.lfHeight) << Control->Name();
    EXPECT_EQ(Font.lfWeight, Expected.lfWeight) << Control->Name();
  }
}

TEST_F(ProgramWindow, IsASizeableTopLevelWindowWithItsOwnTaskbarButton) {
  HWND Form = WindowOf(*W);
  const DWORD Style = static_cast<DWORD>(GetWindowLongPtrW(Form, GWL_STYLE));
  EXPECT_EQ(Style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(GetParent(Form), nullptr);
  // An owned window has no taskbar button.
  EXPECT_EQ(GetWindow(Form, GW_OWNER), nullptr);
  EXPECT_EQ(GetForegroundWindow(), Form);
}

TEST_F(ProgramWindow, TheApplicationWindowIsHiddenAndCarriesTheTitle) {
  HWND App = Win32().ApplicationWindow();
  ASSERT_NE(App, nullptr);
  EXPECT_EQ(TextOf(App), L"QZV417");
  EXPECT_FALSE(IsWindowVisible(App));
  EXPECT_NE(App, WindowOf(*W));
  Application->SetTitle("QZV417 \u2013 \u00C9t\u00E9");
  EXPECT_EQ(TextOf(App), L"QZV417 \u2013 \u00C9t\u00E9");
  Application->SetTitle("QZV417");
}

TEST_F(ProgramWindow, TheAnswerLabelIsAsWideAsItsTextInItsFont) {
  NativeInput::Click(*W->buDoIt);
  ASSERT_FALSE(TextOf(WindowOf(*W->laAns)).empty());
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns).Width, NativeInput::TextWidth(*W->laAns));
}

TEST_F(ProgramWindow, FocusComesBackAfterAnErrorMessage) {
  for (int I = 0; I < 3; ++I) NativeInput::PressKey(*W, "Tab");
  ASSERT_EQ(NativeInput::FocusedControl(*W), W->Edit3);
  const std::string Shown = NativeInput::DismissErrorMessageDuring(
      [] { Application->ShowException(Exception("Something went wrong & on")); });
  EXPECT_EQ(Shown, "Something went wrong & on");
  NativeInput::ProcessEvents();
  EXPECT_EQ(NativeInput::FocusedControl(*W), W->Edit3);
}

// Minimised and restored, the form gives the focus back as a dialog does;
// activated again it does too, in the shared window tests.
TEST_F(ProgramWindow, FocusComesBackAfterMinimiseAndRestore) {
  for (int I = 0; I < 3; ++I) NativeInput::PressKey(*W, "Tab");
  ASSERT_EQ(NativeInput::FocusedControl(*W), W->Edit3);
  ShowWindow(WindowOf(*W), SW_MINIMIZE);
  NativeInput::ProcessEvents();
  ShowWindow(WindowOf(*W), SW_RESTORE);
  NativeInput::ProcessEvents();
  EXPECT_EQ(NativeInput::FocusedControl(*W), W->Edit3);
  // And the keys go on from there.
  NativeInput::PressKey(*W, "Tab");
  EXPECT_EQ(NativeInput::FocusedControl(*W), W->Edit4);
}

// The accessibility events raised for a window of this process, as a screen
// reader would receive them.
std::vector<std::pair<DWORD, HWND>> Events;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD,
                          DWORD) {
  if (Object == OBJID_CLIENT && Child == CHILDID_SELF) Events.emplace_back(Event, Window);
}

TEST_F(ProgramWindow, ANewAnswerIsAnnouncedOnceAsALiveRegionChange) {
  constexpr DWORD NameChange = EVENT_OBJECT_NAMECHANGE;
  constexpr DWORD LiveRegionChange = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
  HWINEVENTHOOK Hook = SetWinEventHook(NameChange, LiveRegionChange, nullptr, RecordEvent,
                                       GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(Hook, nullptr);
  const auto Count = [&](DWORD Event) {
    NativeInput::ProcessEvents();
    int N = 0;
    for (const auto& [E, Window] : Events) N += E == Event && Window == WindowOf(*W->laAns);
    return N;
  };
  Events.clear();
  NativeInput::Click(*W->buDoIt);
  EXPECT_EQ(Count(LiveRegionChange), 1);
  // Windows raises the name change within SetWindowTextW; Wine 8 raises
  // none for a static control, so that only its count is checked: at most
  // one.
  const int NameChanges = Count(NameChange);
  EXPECT_LE(NameChanges, 1);
  // The same answer again is not news.
  NativeInput::Click(*W->buDoIt);
  EXPECT_EQ(Count(LiveRegionChange), 1);
  EXPECT_EQ(Count(NameChange), NameChanges);
  UnhookWinEvent(Hook);
}

// Changes the user's decimal separator as the control panel does, and puts
// the old one back afterwards.
class RegionalChange : public ProgramWindow, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    wchar_t Buffer[16] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Buffer, 16);
    Saved = Buffer;
    ProgramWindow::SetUp();
  }
  void TearDown() override {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Saved.c_str());
    RefreshDefaultFormatSettings();
    ProgramWindow::TearDown();
  }

  // Sets the separator and announces it as the control panel does, to the
  // window the test names, or from another process to every window.
  void Change(const wchar_t* Separator) {
    const std::string To = GetParam();
    if (To == "AnotherProcess") {
      ASSERT_EQ(
          RunOtherProcess(BesideThisProgram(L"change_setting.exe") + L" decimal " + Separator), 0);
      return;
    }
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Separator));
    const LPARAM Announced = reinterpret_cast<LPARAM>(L"intl");
    if (To == "Broadcast") {
      DWORD_PTR Result = 0;
      SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, Announced, SMTO_ABORTIFHUNG, 5000,
                          &Result);
    } else {
      HWND Target = To == "Form" ? WindowOf(*W) : Win32().ApplicationWindow();
      SendMessageW(Target, WM_SETTINGCHANGE, 0, Announced);
    }
  }

  std::string AnswerAfterDoIt() {
    NativeInput::Click(*W->buDoIt);
    return NativeInput::DisplayedText(*W->laAns);
  }

  std::wstring Saved;
};

TEST_P(RegionalChange, TheNextDoItShowsTheNewDecimalSeparator) {
  Change(L".");
  EXPECT_EQ(AnswerAfterDoIt(), "26.565051177078");
  Change(L",");
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), "26.565051177078") << "before DoIt";
  EXPECT_EQ(AnswerAfterDoIt(), "26,565051177078");
  Change(L".");
  EXPECT_EQ(AnswerAfterDoIt(), "26.565051177078");
}

INSTANTIATE_TEST_SUITE_P(Announced, RegionalChange,
                         testing::Values("Form", "ApplicationWindow", "Broadcast",
                                         "AnotherProcess"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                           return std::string(Info.param);
                         });

// "Make text bigger", as the control panel makes it: another process sets a
// new message font and announces it. The running window takes the font and
// grows with it, and goes back when it is undone.
// A procedure another module put on each button as Windows made it, ahead of
// ours (a CBT hook subclasses at creation, as tools that hook a process do):
// ours must pass messages on to it, not straight to the class's.
class ProcedureBeforeOurs : public ProgramWindow {
 protected:
  void SetUp() override {
    Hook = SetWindowsHookExW(WH_CBT, SubclassButtons, nullptr, GetCurrentThreadId());
    ASSERT_NE(Hook, nullptr);
    ProgramWindow::SetUp();
  }
  void TearDown() override {
    ProgramWindow::TearDown();
    UnhookWindowsHookEx(Hook);
    Previous.clear();
    Seen.clear();
  }

  static LRESULT CALLBACK SubclassButtons(int Code, WPARAM WParam, LPARAM LParam) {
    auto* Window = reinterpret_cast<HWND>(WParam);
    if (Code == HCBT_CREATEWND && lstrcmpiW(ClassOf(Window).c_str(), L"Button") == 0) {
      Previous[Window] = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Earlier)));
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
  }
  static LRESULT CALLBACK Earlier(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    Seen[Window].push_back(Message);
    return CallWindowProcW(Previous.at(Window), Window, Message, WParam, LParam);
  }

  static bool SawMessage(HWND Window, UINT Message) {
    const auto Found = Seen.find(Window);
    return Found != Seen.end() &&
           std::find(Found->second.begin(), Found->second.end(), Message) != Found->second.end();
  }

  HHOOK Hook = nullptr;
  static inline std::map<HWND, WNDPROC> Previous;
  static inline std::map<HWND, std::vector<UINT>> Seen;
};

TEST_F(ProcedureBeforeOurs, StillGetsTheButtonsMessagesAndAClickStillReachesTheForm) {
  HWND DoIt = WindowOf(*W->buDoIt);
  ASSERT_EQ(Previous.count(DoIt), 1u) << "the hook saw the button made";
  SendMessageW(DoIt, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"DoIt"));
  EXPECT_TRUE(SawMessage(DoIt, WM_SETTEXT)) << "our procedure dropped the one before it";
  NativeInput::Click(*W->buDoIt);
  EXPECT_TRUE(SawMessage(DoIt, WM_LBUTTONUP));
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), "26.565051177078");
}

// The form's controls made, the form not yet shown: their own procedures
// come in as it shows.
class FormNotYetShown : public ProgramWindow {
 protected:
  void SetUp() override {
    RequireDerivedFormResource = true;
    Application->CreateForm(QZV417f1);
    W = QZV417f1;
    W->HandleNeeded();
  }
};

// Another program may set an edit's text while the form comes up, before the
// edit's procedure, which bounds what WM_SETTEXT brings, is there: it cuts
// what came once it is.
TEST_F(FormNotYetShown, AnEditCutsATextSentBeforeItsProcedureCameIn) {
  struct TSent {
    TEdit* Edit;
    std::u16string Text;
    size_t Kept;
  };
  const TSent Cases[] = {
      {W->Edit1, std::u16string(40000, u'7'), 32767},
      // U+1F600 in the 32,767th and 32,768th unit: the pair goes whole.
      {W->Edit2, std::u16string(32766, u'7') + u"\U0001F600" + u"77", 32766},
      {W->Edit3, u"12345", 5},
  };
  for (const TSent& Case : Cases) {
    SendMessageW(WindowOf(*Case.Edit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Case.Text.c_str()));
  }
  W->Show();
  for (const TSent& Case : Cases) {
    const std::wstring Held = TextOf(WindowOf(*Case.Edit));
    EXPECT_EQ(Held.size(), Case.Kept) << Case.Edit->Name();
    EXPECT_TRUE(std::u16string(Held.begin(), Held.end()) == Case.Text.substr(0, Case.Kept))
        << Case.Edit->Name() << ": not the start of what was sent";
  }
}

TEST_F(ProgramWindow, FollowsANewMessageFontChosenWhileItRuns) {
  const LONG Before = MessageFont().lfHeight;
  const auto SetFont = [&](LONG Height) {
    return RunOtherProcess(BesideThisProgram(L"change_setting.exe") + L" messagefont " +
                           std::to_wstring(Height));
  };
  const auto FontHeight = [&] {
    LOGFONTW Font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(WindowOf(*W->buDoIt), WM_GETFONT, 0, 0)),
               sizeof(Font), &Font);
    return Font.lfHeight;
  };
  ASSERT_EQ(SetFont(-18), 0);
  NativeInput::ProcessEvents();
  EXPECT_EQ(FontHeight(), -18);
  EXPECT_EQ(NativeInput::NativeBounds(*W).Width, 398) << "265 at 1.5 times";
  EXPECT_EQ(NativeInput::NativeBounds(*W).Height, 210);
  // 160, 24, 75, 25 at 1.5 times, each edge rounded.
  EXPECT_EQ(NativeInput::NativeBounds(*W->buDoIt), (TRect{240, 36, 113, 38}));
  EXPECT_GE(NativeInput::NativeBounds(*W->laAns).Width, NativeInput::TextWidth(*W->laAns));
  ASSERT_EQ(SetFont(Before), 0);
  NativeInput::ProcessEvents();
  EXPECT_EQ(FontHeight(), Before);
  EXPECT_EQ(NativeInput::NativeBounds(*W->buDoIt), (TRect{160, 24, 75, 25}));
  EXPECT_EQ(NativeInput::NativeBounds(*W).Width, 265);
}

}  // namespace
