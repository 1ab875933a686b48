#include "TWin32WidgetSet.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Exception.h"
#include "TApplication.h"
#include "TForm.h"
#include "TFormatSettings.h"
#include "TEdit.h"
#include "TWinControl.h"
#include "Utf.h"
#include "Win32Dpi.h"
#include "Win32LiveRegion.h"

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

std::string LastErrorText(const char* Call) {
  const DWORD Code = GetLastError();
  wchar_t* Buffer = nullptr;
  const DWORD Length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
  std::string Text = std::string(Call) + " failed (error " + std::to_string(Code) + ")";
  if (Length > 0) {
    std::u16string Message(reinterpret_cast<const char16_t*>(Buffer), Length);
    while (!Message.empty() && (Message.back() == u'\n' || Message.back() == u'\r')) {
      Message.pop_back();
    }
    Text += ": " + Utf16ToUtf8(Message);
  }
  LocalFree(Buffer);
  return Text;
}

// The control panel announces a change of the regional settings by sending
// WM_SETTINGCHANGE with "intl" to every top-level window.
// https://learn.microsoft.com/windows/win32/winmsg/wm-settingchange
void SettingChanged(LPARAM LParam) {
  const auto* Area = reinterpret_cast<const wchar_t*>(LParam);
  if (Area != nullptr && lstrcmpiW(Area, L"intl") == 0) RefreshDefaultFormatSettings();
}

// A control's text as its window takes it: an edit's cut to its limit,
// which WM_SETTEXT does not apply.
std::u16string NativeText(const TControl& Control, std::string_view Text) {
  std::u16string Native = Utf8ToUtf16(Text);
  if (Control.WidgetKind() == TWidgetKind::Edit) {
    Native.resize(Utf16PrefixLength(Native, TEdit::MaxLength));
  }
  return Native;
}

void HandleException(TControl* Sender) noexcept {
  if (Application != nullptr) Application->HandleException(Sender);
}

}  // namespace

TWidgetSet& WidgetSet() { return TheWidgetSet; }

void TWin32WidgetSet::AppInit() {
  FState = TState{};
  // Before any window: awareness cannot change once the process has one.
  Win32Dpi::MakeProcessAware();
  FState.Instance = GetModuleHandleW(nullptr);
  FState.NextControlId = FirstControlId;
  // The accessibility annotations of the labels are COM's (Win32LiveRegion).
  FState.ComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  try {
    const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    if (!InitCommonControlsEx(&Controls)) throw Exception(LastErrorText("InitCommonControlsEx"));

    // The program's icon (QZV417/resources/QZV417.rc); an executable without
    // one, a test, shows the system's.
    HICON Icon = LoadIconW(FState.Instance, L"MAINICON");
    if (Icon == nullptr) Icon = LoadIconW(nullptr, IDI_APPLICATION);
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = FormProc;
    Class.hInstance = FState.Instance;
    Class.hIcon = Icon;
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

    // The message font, made here so that a system without one fails early.
    FState.Fonts.ForDpi(Win32Dpi::ForWindow(nullptr));

    // Fails where there is no window system to show windows on.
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
  if (FState.ComInitialized) CoUninitialize();
  FState.ComInitialized = false;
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
    const TWidgetHandle* Focused = FindHandle(GetFocus());
    if (Focused != nullptr && Focused->Control->WidgetKind() == TWidgetKind::Button &&
        IsChild(Form, Focused->Window)) {
      Focused->Control->Click();
      return;
    }
  }
  if (Form != nullptr && IsDialogMessageW(Form, &Message)) return;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}

HWND TWin32WidgetSet::ActiveForm() const {
  const TWidgetHandle* Handle = FindHandle(GetActiveWindow());
  if (Handle == nullptr || Handle->Control->WidgetKind() != TWidgetKind::Form) return nullptr;
  return Handle->Window;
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

TWidgetHandle* TWin32WidgetSet::CreateHandle(TControl& Control) {
  if (Control.WidgetKind() == TWidgetKind::Form) {
    auto Handle = std::make_unique<TWidgetHandle>();
    Handle->Control = &Control;
    Handle->Dpi = Win32Dpi::ForWindow(nullptr);
    const RECT Frame =
        FrameFor(*Handle, Control.Left(), Control.Top(), Control.Width(), Control.Height());
    // Not owned by the application window: an owned window gets no taskbar
    // button, and the owner is never shown to carry one.
    // FormProc enters the handle in FState.Handles at WM_NCCREATE.
    HWND Window = CreateWindowExW(FormExStyle, MAKEINTATOM(FState.FormClass),
                                  Wide(Utf8ToUtf16(Control.Text())), FormStyle, Frame.left,
                                  Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top,
                                  nullptr, nullptr, FState.Instance, Handle.get());
    if (Window == nullptr) throw Exception(LastErrorText("creating a form's window"));
    ApplyDpi(*Handle, Win32Dpi::ForWindow(Window));
    return Handle.release();
  }
  auto Handle = std::make_unique<TWidgetHandle>();
  Handle->Control = &Control;
  switch (Control.WidgetKind()) {
    case TWidgetKind::Button:
      Handle->Window = CreateChild(Control, WC_BUTTONW, BS_PUSHBUTTON, 0);
      break;
    case TWidgetKind::Edit:
      Handle->Window = CreateChild(Control, WC_EDITW, ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
      // What typing and pasting may bring (also the system's default).
      SendMessageW(Handle->Window, EM_SETLIMITTEXT, TEdit::MaxLength, 0);
      break;
    case TWidgetKind::Label:
      // SS_NOPREFIX: a label shows an ampersand as it is.
      Handle->Window = CreateChild(Control, WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0);
      // Where there is no annotation service it is a plain label.
      Win32LiveRegion::Mark(Handle->Window);
      break;
    case TWidgetKind::Form:
      break;
  }
  try {
    FState.Handles.emplace(Handle->Window, Handle.get());
  } catch (...) {
    DestroyWindow(Handle->Window);
    throw;
  }
  return Handle.release();
}

HWND TWin32WidgetSet::CreateChild(TControl& Control, const wchar_t* ClassName, DWORD Style,
                                  DWORD ExStyle) {
  if (Control.Parent() == nullptr || !Control.Parent()->HandleAllocated()) {
    throw EInvalidOperation("a control needs a parent window: " + Control.Name());
  }
  // WS_TABSTOP is SetTabOrder's to give.
  HWND Window =
      CreateWindowExW(ExStyle, ClassName, Wide(NativeText(Control, Control.Text())),
                      WS_CHILD | WS_VISIBLE | Style, Control.Left(), Control.Top(), Control.Width(),
                      Control.Height(), Control.Parent()->Handle()->Window,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(FState.NextControlId++)),
                      FState.Instance, nullptr);
  if (Window == nullptr) throw Exception(LastErrorText("creating a control's window"));
  SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(Window)), FALSE);
  return Window;
}

void TWin32WidgetSet::DestroyHandle(TWidgetHandle* Handle) {
  FState.Handles.erase(Handle->Window);
  DestroyWindow(Handle->Window);
  delete Handle;
}

void TWin32WidgetSet::SetBounds(TWidgetHandle* Handle, int32_t Left, int32_t Top, int32_t Width,
                                int32_t Height) {
  RECT Frame{Left, Top, Left + Width, Top + Height};
  if (Handle->Control->WidgetKind() == TWidgetKind::Form) {
    Frame = FrameFor(*Handle, Left, Top, Width, Height);
  }
  SetWindowPos(Handle->Window, nullptr, Frame.left, Frame.top, Frame.right - Frame.left,
               Frame.bottom - Frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32WidgetSet::SetText(TWidgetHandle* Handle, std::string_view Text) {
  const std::u16string Native = NativeText(*Handle->Control, Text);
  if (Handle->Control->WidgetKind() != TWidgetKind::Label) {
    SetWindowTextW(Handle->Window, Wide(Native));
    return;
  }
  // A label set to the text it shows is not announced again.
  if (Utf8ToUtf16(GetText(Handle)) == Native) return;
  SetWindowTextW(Handle->Window, Wide(Native));
  Win32LiveRegion::Changed(Handle->Window);
}

std::string TWin32WidgetSet::GetText(TWidgetHandle* Handle) {
  std::u16string Text(static_cast<size_t>(GetWindowTextLengthW(Handle->Window)) + 1, u'\0');
  const int Length = GetWindowTextW(Handle->Window, reinterpret_cast<wchar_t*>(Text.data()),
                                    static_cast<int>(Text.size()));
  Text.resize(static_cast<size_t>(Length));
  return Utf16ToUtf8(Text);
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
void TWin32WidgetSet::SetTabOrder(TWinControl& Parent) {
  const std::vector<TWinControl*> List = Parent.TabList();
  for (size_t Index = 0; Index < Parent.ControlCount(); ++Index) {
    TControl* Control = Parent.Controls(Index);
    if (!Control->HandleAllocated()) continue;
    HWND Window = Control->Handle()->Window;
    const bool Stop = std::find(List.begin(), List.end(), Control) != List.end();
    const LONG_PTR Style = GetWindowLongPtrW(Window, GWL_STYLE);
    const LONG_PTR Wanted = Stop ? Style | WS_TABSTOP : Style & ~static_cast<LONG_PTR>(WS_TABSTOP);
    if (Wanted != Style) SetWindowLongPtrW(Window, GWL_STYLE, Wanted);
  }
  HWND After = HWND_TOP;
  for (TWinControl* Control : List) {
    if (!Control->HandleAllocated()) continue;
    HWND Window = Control->Handle()->Window;
    SetWindowPos(Window, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    After = Window;
  }
}

void TWin32WidgetSet::ShowForm(TForm& Form) {
  TWidgetHandle* Handle = Form.Handle();
  ShowWindow(Handle->Window, SW_SHOWNORMAL);
  SetForegroundWindow(Handle->Window);
  UpdateWindow(Handle->Window);
  const std::vector<TWinControl*> List = Form.TabList();
  HWND First = !List.empty() && List.front()->HandleAllocated() ? List.front()->Handle()->Window
                                                                : Handle->Window;
  Handle->SavedFocus = nullptr;
  SetFocus(First);
}

void TWin32WidgetSet::HideForm(TForm& Form) { ShowWindow(Form.Handle()->Window, SW_HIDE); }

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
    HandleException(Handle->Control);
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

bool TWin32WidgetSet::FormMessage(TWidgetHandle& Form, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (DisplayMessage(Form, Message, WParam, LParam)) return true;
  switch (Message) {
    case WM_COMMAND: {
      // Notifications carry the control's window; menus and accelerators,
      // which a form does not have, carry none.
      TWidgetHandle* Child = FindHandle(reinterpret_cast<HWND>(LParam));
      if (HIWORD(WParam) == BN_CLICKED && Child != nullptr &&
          Child->Control->WidgetKind() == TWidgetKind::Button) {
        Child->Control->Click();
        return true;
      }
      return false;
    }
    case WM_CLOSE:
      static_cast<TForm*>(Form.Control)->Close();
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
        SettingChanged(LParam);
        break;
      case WM_CLOSE:
        // Asked to close (say, by the task manager): as closing the main form.
        if (Application != nullptr && Application->MainForm() != nullptr) {
          Application->MainForm()->Close();
        } else if (Application != nullptr) {
          Application->Terminate();
        }
        return 0;
      default:
        break;
    }
  } catch (...) {
    HandleException(nullptr);
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}
