#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The built program as another program meets it: started as a shortcut or
// Wine's start starts it, with a show state, and sent texts from outside.

namespace {

constexpr const wchar_t* Caption = L"QZV417, vers 07 Oct 17";

// The program, QZV_PROGRAM, started through Command (with the program's
// quoted path after it) and STARTUPINFO's Show; its window found by its
// caption, ended by closing it.
class TStartedProgram {
 public:
  TStartedProgram(const std::wstring& Command, WORD Show) {
    const wchar_t* Program = _wgetenv(L"QZV_PROGRAM");
    if (Program == nullptr) return;
    std::wstring Line = Command + L"\"" + Program + L"\"";
    std::vector<wchar_t> Buffer(Line.begin(), Line.end());
    Buffer.push_back(L'\0');
    STARTUPINFOW Startup{};
    Startup.cb = sizeof(Startup);
    if (Show != NoShow) {
      Startup.dwFlags = STARTF_USESHOWWINDOW;
      Startup.wShowWindow = Show;
    }
    if (!CreateProcessW(nullptr, Buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &FProcess)) {
      return;
    }
    for (int I = 0; I < 300 && FForm == nullptr; ++I) {
      HWND Found = FindWindowW(L"TForm", Caption);
      if (Found != nullptr && IsWindowVisible(Found)) FForm = Found;
      if (FForm == nullptr) Sleep(100);
    }
    // Shown: let it take the focus as it does.
    Sleep(300);
  }
  ~TStartedProgram() {
    if (FProcess.hProcess == nullptr) return;
    if (WaitForSingleObject(FProcess.hProcess, 0) == WAIT_TIMEOUT) {
      if (FForm != nullptr) PostMessageW(FForm, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(FProcess.hProcess, 20000) == WAIT_TIMEOUT) {
        TerminateProcess(FProcess.hProcess, 1);
      }
    }
    CloseHandle(FProcess.hThread);
    CloseHandle(FProcess.hProcess);
  }
  TStartedProgram(const TStartedProgram&) = delete;
  TStartedProgram& operator=(const TStartedProgram&) = delete;

  static constexpr WORD NoShow = 0xffff;

  HWND Form() const { return FForm; }
  HWND Child(const wchar_t* Class, const wchar_t* Text) const {
    return FindWindowExW(FForm, nullptr, Class, Text);
  }
  // The window that has the keyboard focus in the program's GUI thread.
  HWND Focus() const {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof(Info);
    const DWORD Thread = GetWindowThreadProcessId(FForm, nullptr);
    return GetGUIThreadInfo(Thread, &Info) ? Info.hwndFocus : nullptr;
  }
  // The program's hidden application window, which it makes once its form
  // is painted; null when none comes within 5 s.
  HWND ApplicationWindow() const {
    for (int I = 0; I < 50; ++I) {
      HWND Found = nullptr;
      while ((Found = FindWindowExW(nullptr, Found, L"TApplication", nullptr)) != nullptr) {
        DWORD Process = 0;
        GetWindowThreadProcessId(Found, &Process);
        if (Process == FProcess.dwProcessId) return Found;
      }
      Sleep(100);
    }
    return nullptr;
  }
  // Ends it as its close button does, or as the task manager does when
  // Window is the application window; the exit code the process reports.
  DWORD Close(HWND Window = nullptr) {
    PostMessageW(Window != nullptr ? Window : FForm, WM_CLOSE, 0, 0);
    DWORD Code = STILL_ACTIVE;
    if (WaitForSingleObject(FProcess.hProcess, 20000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(FProcess.hProcess, &Code);
    }
    return Code;
  }

 private:
  PROCESS_INFORMATION FProcess{};
  HWND FForm = nullptr;
};

struct TShowCase {
  const char* Name;
  const wchar_t* Command;  // before the program's path
  WORD Show;
  bool Iconic;
  bool Zoomed;
};

const TShowCase ShowCases[] = {
    {"start /min", L"start.exe /wait /min ", TStartedProgram::NoShow, true, false},
    {"start /max", L"start.exe /wait /max ", TStartedProgram::NoShow, false, true},
    {"a shortcut to run minimised", L"", SW_SHOWMINNOACTIVE, true, false},
    {"a shortcut to run maximised", L"", SW_SHOWMAXIMIZED, false, true},
    {"start", L"start.exe /wait ", TStartedProgram::NoShow, false, false},
    {"no show state", L"", TStartedProgram::NoShow, false, false},
};

TEST(StartedProgram, TakesTheShowStateItIsStartedWithAndTheFocusWhenRestored) {
  for (const TShowCase& Case : ShowCases) {
    SCOPED_TRACE(Case.Name);
    TStartedProgram Program(Case.Command, Case.Show);
    ASSERT_NE(Program.Form(), nullptr) << "no window";
    EXPECT_EQ(IsIconic(Program.Form()) != FALSE, Case.Iconic);
    EXPECT_EQ(IsZoomed(Program.Form()) != FALSE, Case.Zoomed);
    HWND Quit = Program.Child(L"Button", L"&Quit");
    ASSERT_NE(Quit, nullptr);
    if (!Case.Iconic) {
      EXPECT_EQ(Program.Focus(), Quit) << "shown";
    }
    // Restored as from the taskbar: active again, Quit focused.
    ShowWindow(Program.Form(), SW_RESTORE);
    SetForegroundWindow(Program.Form());
    Sleep(300);
    EXPECT_FALSE(IsIconic(Program.Form()));
    EXPECT_FALSE(IsZoomed(Program.Form()));
    EXPECT_EQ(Program.Focus(), Quit) << "restored";
    EXPECT_EQ(Program.Close(), 0u);
  }
}

// The application window comes after the form's first paint, on each way
// ShowForm returns: shown, and started minimised (not activated).
TEST(StartedProgram, HasItsApplicationWindowOnceShownAndEndsWhenThatIsClosed) {
  for (const WORD Show : {WORD{SW_SHOWNORMAL}, WORD{SW_SHOWMINNOACTIVE}}) {
    SCOPED_TRACE(Show);
    TStartedProgram Program(L"", Show);
    ASSERT_NE(Program.Form(), nullptr) << "no window";
    HWND App = Program.ApplicationWindow();
    ASSERT_NE(App, nullptr);
    EXPECT_FALSE(IsWindowVisible(App));
    wchar_t Title[16] = {};
    GetWindowTextW(App, Title, 16);
    EXPECT_STREQ(Title, L"QZV417");
    EXPECT_EQ(Program.Close(App), 0u);
  }
}

struct TTextCase {
  const char* Name;
  std::u16string Sent;
  size_t Kept;
};

TEST(StartedProgram, AnEditTakesTextSentFromOutsideUpToItsBound) {
  const TTextCase Cases[] = {
      {"40,000 characters", std::u16string(40000, u'7'), 32767},
      // U+1F600 in the 32,767th and 32,768th unit: the pair goes whole.
      {"a pair across the bound", std::u16string(32766, u'7') + u"\U0001F600" + u"77", 32766},
      {"a pair before the bound", std::u16string(32765, u'7') + u"\U0001F600" + u"77", 32767},
      {"text within the bound", u"12345", 5},
  };
  TStartedProgram Program(L"", TStartedProgram::NoShow);
  ASSERT_NE(Program.Form(), nullptr) << "no window";
  HWND Edit = Program.Child(L"Edit", nullptr);
  ASSERT_NE(Edit, nullptr);
  for (const TTextCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SendMessageW(Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Case.Sent.c_str()));
    std::u16string Held(Case.Sent.size() + 1, u'\0');
    Held.resize(static_cast<size_t>(
        SendMessageW(Edit, WM_GETTEXT, Held.size(), reinterpret_cast<LPARAM>(Held.data()))));
    EXPECT_EQ(Held.size(), Case.Kept);
    EXPECT_TRUE(Held == Case.Sent.substr(0, Case.Kept)) << "not the start of what was sent";
  }
  EXPECT_EQ(Program.Close(), 0u);
}

}  // namespace
