#include <memory>
#include <string>

#include "Exception.h"
#include "StartupTrace.h"
#include "TWin32WidgetSet.h"
#include "Utf.h"
#include "Win32Dpi.h"
#include "Win32Error.h"

// The forms: their windows, shown and placed as the layer asks, and their
// messages passed to their peers (TWin32Form).

namespace {

TWin32Form& FormOfHandle(TWidgetHandle* Form) { return static_cast<TWin32Form&>(*Form); }

}  // namespace

TWidgetHandle* TWin32WidgetSet::CreateForm(const TWidgetParams& Params, TWidgetEvents& Events) {
  auto Handle = std::make_unique<TWin32Form>(*this);
  Handle->Events = &Events;
  const TRect& B = Params.Bounds;
  const RECT Frame = Handle->FrameFor(B.Left, B.Top, B.Width, B.Height);
  // Not owned by the application window: an owned window gets no taskbar
  // button, and the owner is never shown to carry one.
  // FormProc enters the handle in FState.Handles at WM_NCCREATE.
  HWND Window = CreateWindowExW(TWin32Form::ExStyle, MAKEINTATOM(FState.FormClass),
                                Wide(Utf8ToUtf16(Params.Text)), TWin32Form::Style, Frame.left,
                                Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top,
                                nullptr, nullptr, FState.Instance, Handle.get());
  if (Window == nullptr) throw Exception(LastErrorText("creating a form's window"));
  Handle->ApplyDpi(Win32Dpi::ForWindow(Window));
  return Handle.release();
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

void GiveIcon(HWND Form, WPARAM Kind, HICON Icon) {
  if (Icon != nullptr && SendMessageW(Form, WM_GETICON, Kind, 0) == 0) {
    SendMessageW(Form, WM_SETICON, Kind, reinterpret_cast<LPARAM>(Icon));
  }
}

// Whether Command shows a window as it is, restored, and active: the show
// states that ShowForm shows without activation and then activates.
bool ShowsNormally(int Command) {
  return Command == SW_SHOWNORMAL || Command == SW_SHOW || Command == SW_SHOWDEFAULT;
}

}  // namespace

// The program's icon at the system DPI, given to a form after its first
// paint rather than held by the forms' class: under Wine's X11 driver a
// window with an icon of its own when ShowWindow maps and activates it had
// its controls drawn about 5 ms later. A form that has the icon at another
// DPI already (TWin32Form::ApplyDpi) keeps it.
void TWin32WidgetSet::GiveIcons(HWND Form) const {
  GiveIcon(Form, ICON_BIG, BigIcon());
  GiveIcon(Form, ICON_SMALL, FState.ClassSmallIcon);
}

// The controls' own procedures come in here (CreateChild says why not
// before). Until ShowWindow, only this thread's own calls reach them; from
// then on other programs can too, since showing and activating a window may
// take messages sent by other threads.
//
// A form shown normally is painted before it is activated: under Wine,
// activating a window (the input method's switch to it, which starts COM
// there, and the focus) takes about 20 ms, which ShowWindow would spend
// between mapping the window and drawing its controls. It is activated
// before the loop takes any input, as ShowWindow would have.
void TWin32WidgetSet::ShowForm(TWidgetHandle* Form, TWidgetHandle* First) {
  StartupTrace("controls-created");
  SubclassControls(Form->Window, true);
  const int Command = FState.ShownFirst ? SW_SHOWNORMAL : StartupShowCommand();
  ShowWindow(Form->Window, ShowsNormally(Command) ? SW_SHOWNOACTIVATE : Command);
  StartupTrace("show");
  FState.ShownFirst = true;
  // A form started minimised is not made active; restored, it gives First
  // the focus (WM_SIZE).
  if (IsIconic(Form->Window)) {
    FormOfHandle(Form).SetSavedFocus(First != nullptr ? First->Window : nullptr);
    FinishShowing(Form->Window);
    return;
  }
  // Paints the form and its controls now, before a form shown normally is
  // activated; one shown maximised is active already.
  UpdateWindow(Form->Window);
  StartupTrace("first-paint");
  FormOfHandle(Form).SetSavedFocus(nullptr);
  SetForegroundWindow(Form->Window);
  // What activation changed: the caption.
  UpdateWindow(Form->Window);
  SetFocus(First != nullptr ? First->Window : Form->Window);
  FinishShowing(Form->Window);
}

// What waits for a form's first paint (or for its start minimised), done
// before the message loop takes any input.
void TWin32WidgetSet::FinishShowing(HWND Form) {
  SubclassControls(Form, false);
  GiveIcons(Form);
  CreateApplicationWindow();
}

void TWin32WidgetSet::HideForm(TWidgetHandle* Form) { ShowWindow(Form->Window, SW_HIDE); }

LRESULT CALLBACK TWin32WidgetSet::FormProc(HWND Window, UINT Message, WPARAM WParam,
                                           LPARAM LParam) {
  TWin32WidgetSet& Widgets = Self();
  auto* Handle = static_cast<TWin32Form*>(Widgets.FindHandle(Window));
  if (Message == WM_NCCREATE) {
    Handle = static_cast<TWin32Form*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Handle->Window = Window;
    try {
      Widgets.FState.Handles.emplace(Window, Handle);
    } catch (...) {
      return FALSE;  // CreateWindowExW fails, and CreateHandle says so
    }
  }
  if (Handle == nullptr) return DefWindowProcW(Window, Message, WParam, LParam);
  if (Message == WM_NCDESTROY) Widgets.FState.Handles.erase(Window);
  // Nothing may unwind through the system's frames that called us.
  try {
    // A click's way: the button's notification, passed back to its peer.
    if (Message == WM_COMMAND && Widgets.Reflect(WParam, LParam)) return 0;
    if (Handle->Message(Message, WParam, LParam)) return 0;
  } catch (...) {
    Handle->Events->EventFailed();
    return 0;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

TDisplayMetrics TWin32WidgetSet::DisplayMetrics(TWidgetHandle* Form) {
  TDisplayMetrics Metrics;
  const UINT Dpi = Form != nullptr ? FormOfHandle(Form).Dpi() : Win32Dpi::ForWindow(nullptr);
  Metrics.Dpi = static_cast<int32_t>(Dpi);
  const LOGFONTW Font = Form != nullptr ? FormOfHandle(Form).MessageFont() : MessageFont(Dpi);
  // A negative height is the em; a positive one the cell, a little more.
  Metrics.FontPixels = Font.lfHeight < 0 ? -Font.lfHeight : Font.lfHeight;
  HMONITOR Monitor = Form != nullptr ? MonitorFromWindow(Form->Window, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO Info{};
  Info.cbSize = sizeof(Info);
  if (GetMonitorInfoW(Monitor, &Info)) {
    const RECT& Work = Info.rcWork;
    Metrics.WorkArea = {Work.left, Work.top, Work.right - Work.left, Work.bottom - Work.top};
  }
  return Metrics;
}

TMargins TWin32WidgetSet::FrameMargins(TWidgetHandle* Form) {
  return Form != nullptr ? FormOfHandle(Form).FrameMargins() : TMargins{};
}

TRect TWin32WidgetSet::FrameBounds(TWidgetHandle* Form) {
  RECT Frame{};
  GetWindowRect(Form->Window, &Frame);
  return {Frame.left, Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top};
}

void TWin32WidgetSet::SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) {
  const RECT Around = FormOfHandle(Form).FrameFor(0, 0, Width, Height);
  SetWindowPos(Form->Window, nullptr, 0, 0, Around.right - Around.left, Around.bottom - Around.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32WidgetSet::SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) {
  FormOfHandle(Form).SetMinClientSize({Width, Height});
}

void TWin32WidgetSet::SetFontScale(TWidgetHandle* Form, double Factor) {
  FormOfHandle(Form).SetFontScale(Factor);
}
// One batch, so that no control is drawn at its new place over another's
// old one; then everything is painted again, the form's background under
// the controls too, which the controls' own repaint would leave as it was.
void TWin32WidgetSet::SetChildBounds(TWidgetHandle* Form, std::span<const TPlacedWidget> Children) {
  HDWP Batch = BeginDeferWindowPos(static_cast<int>(Children.size()));
  for (const TPlacedWidget& Child : Children) {
    if (Batch == nullptr) break;
    const TRect& B = Child.Bounds;
    Batch = DeferWindowPos(Batch, Child.Handle->Window, nullptr, B.Left, B.Top, B.Width, B.Height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // A batch the system could not make (out of memory) moves them one by one.
  if (Batch == nullptr || !EndDeferWindowPos(Batch)) {
    for (const TPlacedWidget& Child : Children) {
      const TRect& B = Child.Bounds;
      SetWindowPos(Child.Handle->Window, nullptr, B.Left, B.Top, B.Width, B.Height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  RedrawWindow(Form->Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
