#include "TWin32WidgetSet.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "Exception.h"
#include "StartupTrace.h"
#include "Utf.h"
#include "Win32Controls.h"
#include "Win32Dpi.h"
#include "Win32Error.h"
#include "Win32LiveRegion.h"
#include "Win32ProcAddress.h"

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

const wchar_t* Wide(const std::u16string& Text) {
  return reinterpret_cast<const wchar_t*>(Text.c_str());
}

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

void TWin32WidgetSet::AppInit(TApplicationEvents& Events) {
  FState = TState{};
  FState.Events = &Events;
  // Before any window: awareness cannot change once the process has one.
  Win32Dpi::MakeProcessAware();
  FState.Instance = GetModuleHandleW(nullptr);
  FState.NextControlId = FirstControlId;
  try {
    // comctl32 is loaded here rather than imported: Windows loads and starts
    // an import (comctl32 with the theme engine, and under Wine the display
    // driver too) before the program's entry point, where nothing else can
    // go on meanwhile. The process's activation context, from the
    // executable's manifest, picks the version, 6 for the program.
    using TInitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto InitControls = Win32ProcAddress<TInitCommonControlsEx>(
        LoadLibraryW(L"comctl32.dll"), "InitCommonControlsEx");
    const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    if (InitControls == nullptr || !InitControls(&Controls)) {
      throw Exception(LastErrorText("InitCommonControlsEx"));
    }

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
    Class.hIcon =
        FState.ClassIcon != nullptr ? FState.ClassIcon : LoadIconW(nullptr, IDI_APPLICATION);
    Class.hIconSm = FState.ClassSmallIcon;
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = FormClassName;
    FState.FormClass = RegisterClassExW(&Class);
    if (FState.FormClass == 0) throw Exception(LastErrorText("RegisterClassExW"));
    Class.lpfnWndProc = ApplicationProc;
    Class.hbrBackground = nullptr;
    Class.lpszClassName = ApplicationClassName;
    FState.ApplicationClass = RegisterClassExW(&Class);
    if (FState.ApplicationClass == 0) throw Exception(LastErrorText("RegisterClassExW"));
    StartupTrace("class-registration");

    // The message font, made here so that a system without one fails early.
    FState.Fonts.ForDpi(Win32Dpi::ForWindow(nullptr));

    // Fails where there is no window system to show windows on. Under Wine
    // that is also a prefix whose desktop was started without a display (by
    // a wineboot without one, say): its processes share that desktop until
    // the last of them has ended, this one included, so trying again from
    // here would only meet the same desktop later.
    FState.ApplicationWindow =
        CreateWindowExW(0, MAKEINTATOM(FState.ApplicationClass), L"", WS_OVERLAPPED, 0, 0, 0, 0,
                        nullptr, nullptr, FState.Instance, nullptr);
    if (FState.ApplicationWindow == nullptr) {
      throw Exception(LastErrorText("creating the application window"));
    }
  } catch (...) {
    ReleaseResources();
    throw;
  }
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
  FState.Fonts.Release();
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
// manager's keys; IsDialogMessageW gives them to any window with children.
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
  SetWindowTextW(FState.ApplicationWindow, Wide(Utf8ToUtf16(Title)));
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

TWidgetHandle* TWin32WidgetSet::CreateForm(const TWidgetParams& Params, TWidgetEvents& Events) {
  auto Handle = std::make_unique<TWidgetHandle>();
  Handle->Events = &Events;
  Handle->Dpi = Win32Dpi::ForWindow(nullptr);
  const TRect& B = Params.Bounds;
  const RECT Frame = FrameFor(*Handle, B.Left, B.Top, B.Width, B.Height);
  // Not owned by the application window: an owned window gets no taskbar
  // button, and the owner is never shown to carry one.
  // FormProc enters the handle in FState.Handles at WM_NCCREATE.
  HWND Window =
      CreateWindowExW(FormExStyle, MAKEINTATOM(FState.FormClass), Wide(Utf8ToUtf16(Params.Text)),
                      FormStyle, Frame.left, Frame.top, Frame.right - Frame.left,
                      Frame.bottom - Frame.top, nullptr, nullptr, FState.Instance, Handle.get());
  if (Window == nullptr) throw Exception(LastErrorText("creating a form's window"));
  ApplyDpi(*Handle, Win32Dpi::ForWindow(Window));
  return Handle.release();
}

TWidgetHandle* TWin32WidgetSet::CreateButton(const TWidgetParams& Params, TWidgetEvents& Events) {
  return CreateChild(std::make_unique<TWin32Button>(), Params, Events, WC_BUTTONW, BS_PUSHBUTTON,
                     0);
}

TWidgetHandle* TWin32WidgetSet::CreateEdit(const TWidgetParams& Params, TWidgetEvents& Events) {
  TWidgetHandle* Handle = CreateChild(std::make_unique<TWin32Edit>(), Params, Events, WC_EDITW,
                                      ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  // What typing and pasting may bring (also the system's default).
  SendMessageW(Handle->Window, EM_SETLIMITTEXT, MaxEditLength, 0);
  return Handle;
}

TWidgetHandle* TWin32WidgetSet::CreateLabel(const TWidgetParams& Params, TWidgetEvents& Events) {
  // SS_NOPREFIX: a label shows an ampersand as it is.
  TWidgetHandle* Handle = CreateChild(std::make_unique<TWin32Label>(), Params, Events, WC_STATICW,
                                      SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0);
  Win32LiveRegion::Add(Handle->Window);
  return Handle;
}

TWidgetHandle* TWin32WidgetSet::CreateChild(std::unique_ptr<TWidgetHandle> Handle,
                                            const TWidgetParams& Params, TWidgetEvents& Events,
                                            const wchar_t* ClassName, DWORD Style, DWORD ExStyle) {
  if (Params.Parent == nullptr) {
    throw EInvalidOperation("a control needs a parent window: " + std::string(Params.Name));
  }
  Handle->Events = &Events;
  // WS_TABSTOP is SetTabOrder's to give.
  const TRect& B = Params.Bounds;
  HWND Window = CreateWindowExW(
      ExStyle, ClassName, Wide(Handle->NativeText(Params.Text)), WS_CHILD | WS_VISIBLE | Style,
      B.Left, B.Top, B.Width, B.Height, Params.Parent->Window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(FState.NextControlId++)), FState.Instance,
      nullptr);
  if (Window == nullptr) throw Exception(LastErrorText("creating a control's window"));
  Handle->Window = Window;
  try {
    FState.Handles.emplace(Window, Handle.get());
  } catch (...) {
    DestroyWindow(Window);
    throw;
  }
  // A control may hold others: their notifications come to it.
  SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc));
  SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(Window)), FALSE);
  return Handle.release();
}

void TWin32WidgetSet::DestroyHandle(TWidgetHandle* Handle) {
  FState.Handles.erase(Handle->Window);
  DestroyWindow(Handle->Window);
  delete Handle;
}

void TWin32WidgetSet::SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                                int32_t Height) {
  RECT Frame{Left, Top, Left + Width, Top + Height};
  // A form's: the frame at Left, Top around the client area.
  if ((GetWindowLongPtrW(Handle->Window, GWL_STYLE) & WS_CHILD) == 0) {
    Frame = FrameFor(*Handle, Left, Top, Width, Height);
  }
  SetWindowPos(Handle->Window, nullptr, Frame.left, Frame.top, Frame.right - Frame.left,
               Frame.bottom - Frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32WidgetSet::SetText(TWidgetHandle* Handle, std::string_view Text) {
  Handle->SetText(Handle->NativeText(Text));
}

std::string TWin32WidgetSet::GetText(TWidgetHandle* Handle) {
  return Utf16ToUtf8(WindowText(Handle->Window));
}

TSize TWin32WidgetSet::TextExtent(TWidgetHandle* Handle, std::string_view Text) {
  const HFONT Font = FontFor(Handle->Window);
  HDC Context = GetDC(Handle->Window);
  if (Context == nullptr) throw Exception(LastErrorText("GetDC"));
  HGDIOBJ Previous = SelectObject(Context, Font);
  TEXTMETRICW Metrics{};
  bool Measured = GetTextMetricsW(Context, &Metrics);
  // A static control breaks its text into lines at each line feed; an empty
  // line is as high as any other.
  TSize Extent{0, 0};
  size_t Start = 0;
  while (Measured) {
    const size_t End = std::min(Text.find('\n', Start), Text.size());
    std::string_view Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    const std::u16string Wide16 = Utf8ToUtf16(Line);
    SIZE Size{};
    Measured = GetTextExtentPoint32W(Context, Wide(Wide16), static_cast<int>(Wide16.size()), &Size);
    Extent.Width = std::max<int32_t>(Extent.Width, Size.cx);
    Extent.Height += Metrics.tmHeight;
    if (End == Text.size()) break;
    Start = End + 1;
  }
  SelectObject(Context, Previous);
  ReleaseDC(Handle->Window, Context);
  if (!Measured) throw Exception(LastErrorText("measuring a text"));
  return Extent;
}

// Tab moves through the children in z-order (GetNextDlgTabItem), so the
// children of the tab list go to the top in its order, each with WS_TABSTOP;
// every other child loses WS_TABSTOP.
namespace {

void SetTabStop(HWND Window, bool Stop) {
  const LONG_PTR Style = GetWindowLongPtrW(Window, GWL_STYLE);
  const LONG_PTR Wanted = Stop ? Style | WS_TABSTOP : Style & ~static_cast<LONG_PTR>(WS_TABSTOP);
  if (Wanted != Style) SetWindowLongPtrW(Window, GWL_STYLE, Wanted);
}

}  // namespace

void TWin32WidgetSet::SetTabOrder(std::span<TWidgetHandle* const> Stops,
                                  std::span<TWidgetHandle* const> Others) {
  for (const TWidgetHandle* Other : Others) SetTabStop(Other->Window, false);
  HWND After = HWND_TOP;
  for (const TWidgetHandle* Stop : Stops) {
    SetTabStop(Stop->Window, true);
    SetWindowPos(Stop->Window, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    After = Stop->Window;
  }
}

namespace {

// SW_SHOWDEFAULT is the show state of the program's start-up information:
// "Run: Minimized" in a shortcut, start /min or /max. Wine 8 shows a window
// normally for it, so the state is read here, as Windows reads it.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindow
int StartupShowCommand() {
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  GetStartupInfoW(&Startup);
  return (Startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? Startup.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

void TWin32WidgetSet::ShowForm(TWidgetHandle* Form, TWidgetHandle* First) {
  ShowWindow(Form->Window, FState.ShownFirst ? SW_SHOWNORMAL : StartupShowCommand());
  StartupTrace("show");
  FState.ShownFirst = true;
  Form->SavedFocus = nullptr;
  // A form started minimised is not made active; restored, it gives First
  // the focus (WM_SIZE).
  if (IsIconic(Form->Window)) {
    if (First != nullptr) Form->SavedFocus = First->Window;
    return;
  }
  SetForegroundWindow(Form->Window);
  // Paints the form now, its controls as their WM_PAINT comes.
  UpdateWindow(Form->Window);
  StartupTrace("first-paint");
  SetFocus(First != nullptr ? First->Window : Form->Window);
}

void TWin32WidgetSet::HideForm(TWidgetHandle* Form) { ShowWindow(Form->Window, SW_HIDE); }

LRESULT CALLBACK TWin32WidgetSet::FormProc(HWND Window, UINT Message, WPARAM WParam,
                                           LPARAM LParam) {
  TWidgetHandle* Handle = TheWidgetSet.FindHandle(Window);
  if (Message == WM_NCCREATE) {
    Handle = static_cast<TWidgetHandle*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Handle->Window = Window;
    try {
      TheWidgetSet.FState.Handles.emplace(Window, Handle);
    } catch (...) {
      return FALSE;  // CreateWindowExW fails, and CreateHandle says so
    }
  }
  if (Handle == nullptr) return DefWindowProcW(Window, Message, WParam, LParam);
  if (Message == WM_NCDESTROY) TheWidgetSet.FState.Handles.erase(Window);
  // Nothing may unwind through the system's frames that called us.
  try {
    if (TheWidgetSet.FormMessage(*Handle, Message, WParam, LParam)) return 0;
  } catch (...) {
    Handle->Events->EventFailed();
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

bool TWin32WidgetSet::FormMessage(TWidgetHandle& Form, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (DisplayMessage(Form, Message, WParam, LParam)) return true;
  switch (Message) {
    case WM_COMMAND:
      return Reflect(WParam, LParam);
    case WM_CLOSE:
      Form.Events->CloseRequested();
      return true;
    // As a dialog does: the control that had the focus when the form was
    // deactivated or minimised gets it back when the form gets the focus,
    // which DefWindowProcW gives it on activation, and on being restored.
    case WM_ACTIVATE:
      if (LOWORD(WParam) == WA_INACTIVE) SaveFocus(Form);
      return false;
    case WM_SIZE:
      if (WParam == SIZE_MINIMIZED) {
        SaveFocus(Form);
      } else if (GetActiveWindow() == Form.Window &&
                 (GetFocus() == nullptr || GetFocus() == Form.Window)) {
        RestoreFocus(Form);
      }
      return false;
    case WM_SETFOCUS:
      RestoreFocus(Form);
      return true;
    case WM_SETTINGCHANGE:
      SettingChanged(LParam);
      return false;
    default:
      return false;
  }
}

void TWin32WidgetSet::SaveFocus(TWidgetHandle& Form) {
  HWND Focus = GetFocus();
  if (Focus != nullptr && IsChild(Form.Window, Focus)) Form.SavedFocus = Focus;
}

void TWin32WidgetSet::RestoreFocus(TWidgetHandle& Form) {
  HWND Target = Form.SavedFocus;
  if (Target == nullptr || !IsWindow(Target) || !IsChild(Form.Window, Target)) {
    Target = GetNextDlgTabItem(Form.Window, nullptr, FALSE);
  }
  if (Target != nullptr) SetFocus(Target);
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

// Notifications carry the control's window; menus and accelerators, which a
// form does not have, carry none.
bool TWin32WidgetSet::Reflect(WPARAM WParam, LPARAM LParam) {
  TWidgetHandle* Child = FindHandle(reinterpret_cast<HWND>(LParam));
  return Child != nullptr && Child->Command(HIWORD(WParam));
}

// The class's own procedure is the one every control had before this one:
// it still has it while the control is destroyed, its handle gone.
//
// EM_SETLIMITTEXT bounds what is typed and pasted, not WM_SETTEXT, which
// another program may send an edit with any length: an edit's text is cut
// here as the layer's is (TWin32Edit::NativeText).
LRESULT CALLBACK TWin32WidgetSet::ControlProc(HWND Window, UINT Message, WPARAM WParam,
                                              LPARAM LParam) {
  if (Message == WM_COMMAND && TheWidgetSet.Reflect(WParam, LParam)) return 0;
  if (Message == WM_GETOBJECT) Win32LiveRegion::ObjectAsked(Window);
  const auto Native = reinterpret_cast<WNDPROC>(GetClassLongPtrW(Window, GCLP_WNDPROC));
  if (Message == WM_SETTEXT && LParam != 0 &&
      dynamic_cast<TWin32Edit*>(TheWidgetSet.FindHandle(Window)) != nullptr) {
    const std::u16string_view Text(reinterpret_cast<const char16_t*>(LParam));
    if (Text.size() > MaxEditLength) {
      try {
        const std::u16string Cut(Text.substr(0, Utf16PrefixLength(Text, MaxEditLength)));
        return CallWindowProcW(Native, Window, Message, WParam,
                               reinterpret_cast<LPARAM>(Cut.c_str()));
      } catch (...) {
        return FALSE;  // not set; nothing may unwind through the system's frames
      }
    }
  }
  return CallWindowProcW(Native, Window, Message, WParam, LParam);
}
