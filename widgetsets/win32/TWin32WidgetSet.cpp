#include "TWin32WidgetSet.h"

#include <commctrl.h>

#include <optional>
#include <string_view>

#include "Exception.h"
#include "StartupTrace.h"
#include "Utf.h"
#include "Win32AccessKey.h"
#include "Win32Dpi.h"
#include "Win32Error.h"
#include "Win32LiveRegion.h"
#include "Win32ProcAddress.h"
#include "Win32Subclass.h"

namespace {

// Never destroyed: the application object, a static of another file, may
// still finalize through it while the program exits.
TWin32WidgetSet& TheWidgetSet = *new TWin32WidgetSet;

constexpr const wchar_t* FormClassName = L"TForm";
constexpr const wchar_t* ApplicationClassName = L"TApplication";
// IsDialogMessageW sends WM_COMMAND with IDOK for Return and IDCANCEL for
// Escape; control ids from here on never answer to those (IDOK..IDCONTINUE
// are 1..11).
constexpr WORD FirstControlId = 100;

}  // namespace

// The control panel announces a change of the regional settings by sending
// WM_SETTINGCHANGE with "intl" to every top-level window.
// https://learn.microsoft.com/windows/win32/winmsg/wm-settingchange
void TWin32WidgetSet::SettingChanged(LPARAM LParam) {
  const auto* Area = reinterpret_cast<const wchar_t*>(LParam);
  if (Area != nullptr && lstrcmpiW(Area, L"intl") == 0 && FState.Events != nullptr) {
    FState.Events->SettingsChanged();
  }
}

TWidgetSet& WidgetSet() { return TheWidgetSet; }

TWin32WidgetSet& TWin32WidgetSet::Self() { return TheWidgetSet; }

LOGFONTW TWin32WidgetSet::MessageFont(UINT Dpi) const {
  std::optional<LOGFONTW> Font;
  if (FState.MessageFontStored) Font = Win32Dpi::StoredMessageFont(Dpi);
  if (!Font) Font = Win32Dpi::MessageFont(Dpi);
  if (!Font) throw Exception(LastErrorText("reading the system's message font"));
  return *Font;
}

void TWin32WidgetSet::LoadCommonControls() {
  if (FState.CommonControls) return;
  // comctl32 is loaded here rather than imported: Windows loads and starts
  // an import (comctl32 with the theme engine, and under Wine the display
  // driver too) before the program's entry point, where nothing else can
  // go on meanwhile. It comes with the first control, once the form's
  // window has started the display driver, as a program whose controls
  // bring it in by their class does: loaded before any window, in AppInit,
  // the controls under Wine were made about 9 ms later. The process's
  // activation context, from the executable's manifest, picks the version,
  // 6 for the program.
  using TInitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  HMODULE Comctl32 = LoadLibraryW(L"comctl32.dll");
  const auto InitControls =
      Win32ProcAddress<TInitCommonControlsEx>(Comctl32, "InitCommonControlsEx");
  const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  if (InitControls == nullptr || !InitControls(&Controls)) {
    throw Exception(LastErrorText("InitCommonControlsEx"));
  }
  if (!Win32Subclass::Load(Comctl32)) throw Exception(LastErrorText("SetWindowSubclass"));
  StartupTrace("comctl32");
  FState.CommonControls = true;
}

void TWin32WidgetSet::AppInit(TApplicationEvents& Events) {
  FState = TState{};
  FState.Events = &Events;
  // Before any window: awareness cannot change once the process has one.
  Win32Dpi::MakeProcessAware();
  FState.Instance = GetModuleHandleW(nullptr);
  FState.NextControlId = FirstControlId;
  try {
    // The program's icon (QZV417/resources/QZV417.rc), only its images of
    // the system DPI's two sizes: without the small one the class would read
    // the group again for it. An executable without one, a test, shows the
    // system's.
    const UINT Dpi = Win32Dpi::ForWindow(nullptr);
    FState.ClassIcon = Win32Dpi::LoadIconAt(FState.Instance, L"MAINICON", SM_CXICON, Dpi);
    FState.ClassSmallIcon = Win32Dpi::LoadIconAt(FState.Instance, L"MAINICON", SM_CXSMICON, Dpi);
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = FormProc;
    Class.hInstance = FState.Instance;
    // The forms' class has none: a form is given the icon once it has been
    // painted (ShowForm).
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = FormClassName;
    FState.FormClass = RegisterClassExW(&Class);
    if (FState.FormClass == 0) throw Exception(LastErrorText("RegisterClassExW"));
    Class.lpfnWndProc = ApplicationProc;
    Class.hIcon = BigIcon();
    Class.hIconSm = FState.ClassSmallIcon;
    Class.hbrBackground = nullptr;
    Class.lpszClassName = ApplicationClassName;
    FState.ApplicationClass = RegisterClassExW(&Class);
    if (FState.ApplicationClass == 0) throw Exception(LastErrorText("RegisterClassExW"));
    StartupTrace("class-registration");

    // The message font, read here so that a system without one fails early.
    MessageFont(Win32Dpi::ForWindow(nullptr));
  } catch (...) {
    ReleaseResources();
    throw;
  }
}

HICON TWin32WidgetSet::BigIcon() const {
  return FState.ClassIcon != nullptr ? FState.ClassIcon : LoadIconW(nullptr, IDI_APPLICATION);
}

// Made once the first form has been painted (ShowForm), not here: under
// Wine's X11 driver a second top-level window before the first paint costs
// the first frame about 6 ms, and nothing reaches it that the forms do not
// take as well until then (WM_SETTINGCHANGE, WM_CLOSE). Where there is no
// window system to show windows on, the first form's window fails already.
void TWin32WidgetSet::CreateApplicationWindow() {
  if (FState.ApplicationWindow != nullptr) return;
  FState.ApplicationWindow =
      CreateWindowExW(0, MAKEINTATOM(FState.ApplicationClass), Wide(FState.Title), WS_OVERLAPPED, 0,
                      0, 0, 0, nullptr, nullptr, FState.Instance, nullptr);
  if (FState.ApplicationWindow == nullptr) {
    throw Exception(LastErrorText("creating the application window"));
  }
  StartupTrace("application-window");
}

void TWin32WidgetSet::AppFinalize() {
  ReleaseResources();
  // A quit request nobody collected would end the next AppRun at once.
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
  }
  FState = TState{};
}

void TWin32WidgetSet::ReleaseResources() {
  if (FState.ApplicationWindow != nullptr) DestroyWindow(FState.ApplicationWindow);
  FState.ApplicationWindow = nullptr;
  if (FState.FormClass != 0) UnregisterClassW(MAKEINTATOM(FState.FormClass), FState.Instance);
  FState.FormClass = 0;
  if (FState.ApplicationClass != 0) {
    UnregisterClassW(MAKEINTATOM(FState.ApplicationClass), FState.Instance);
  }
  FState.ApplicationClass = 0;
  // No class uses them any more.
  for (HICON* Icon : {&FState.ClassIcon, &FState.ClassSmallIcon}) {
    if (*Icon != nullptr) DestroyIcon(*Icon);
    *Icon = nullptr;
  }
  Win32LiveRegion::Release();
}

void TWin32WidgetSet::AppRun() {
  while (!FState.Terminated) {
    MSG Message;
    const BOOL Got = GetMessageW(&Message, nullptr, 0, 0);
    if (Got == -1) throw Exception(LastErrorText("GetMessageW"));
    if (Got == 0) {
      FState.Terminated = true;
      break;
    }
    Dispatch(Message);
  }
}

void TWin32WidgetSet::AppProcessMessages() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      FState.Terminated = true;
      break;
    }
    Dispatch(Message);
  }
}

void TWin32WidgetSet::AppTerminate() {
  FState.Terminated = true;
  // Wakes GetMessageW in AppRun should it be waiting.
  PostQuitMessage(0);
}

// Tab, Shift+Tab, Return and the Alt mnemonics of buttons are the dialog
// manager's keys (Win32AccessKey.h for the mnemonics in any layout); IsDialogMessageW gives them to
// any window with children.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-isdialogmessagew
//
// Return (and Enter on the keypad, the same key to Windows) presses the
// focused button before the dialog manager sees it: the dialog manager
// presses only the default button, and a form has none.
void TWin32WidgetSet::Dispatch(MSG& Message) {
  HWND Form = ActiveForm();
  if (Form != nullptr && Message.message == WM_KEYDOWN && Message.wParam == VK_RETURN) {
    TWidgetHandle* Focused = FindHandle(GetFocus());
    if (Focused != nullptr && IsChild(Form, Focused->Window) && Focused->ReturnPressed()) return;
  }
  // Alt and the physical key of a mnemonic, whatever the layout types there.
  if (Form != nullptr && Message.message == WM_SYSCHAR) {
    Message.wParam = Win32AccessKey::ForSysChar(Message.wParam, Message.lParam);
  }
  if (Form != nullptr && IsDialogMessageW(Form, &Message)) return;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}

// Only a top-level window is active, and the only top-level windows with a
// handle are forms.
HWND TWin32WidgetSet::ActiveForm() const {
  const TWidgetHandle* Handle = FindHandle(GetActiveWindow());
  return Handle != nullptr ? Handle->Window : nullptr;
}

void TWin32WidgetSet::AppSetTitle(std::string_view Title) {
  FState.Title = Utf8ToUtf16(Title);
  if (FState.ApplicationWindow != nullptr)
    SetWindowTextW(FState.ApplicationWindow, Wide(FState.Title));
}

void TWin32WidgetSet::ShowErrorMessage(std::string_view Title, std::string_view Text) {
  if (MessageBoxW(ActiveForm(), Wide(Utf8ToUtf16(Text)), Wide(Utf8ToUtf16(Title)),
                  MB_ICONERROR | MB_OK) == 0) {
    throw Exception(LastErrorText("MessageBoxW"));
  }
}

TWidgetHandle* TWin32WidgetSet::FindHandle(HWND Window) const {
  const auto Found = FState.Handles.find(Window);
  return Found == FState.Handles.end() ? nullptr : Found->second;
}

LRESULT CALLBACK TWin32WidgetSet::ApplicationProc(HWND Window, UINT Message, WPARAM WParam,
                                                  LPARAM LParam) {
  try {
    switch (Message) {
      case WM_SETTINGCHANGE:
        TheWidgetSet.SettingChanged(LParam);
        break;
      case WM_CLOSE:
        // Asked to close (say, by the task manager): as closing the main form.
        if (TheWidgetSet.FState.Events != nullptr) TheWidgetSet.FState.Events->EndRequested();
        return 0;
      default:
        break;
    }
  } catch (...) {
    if (TheWidgetSet.FState.Events != nullptr) TheWidgetSet.FState.Events->EventFailed();
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}
