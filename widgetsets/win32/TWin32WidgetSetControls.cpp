#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "Exception.h"
#include "TWin32Button.h"
#include "TWin32Edit.h"
#include "TWin32Label.h"
#include "TWin32WidgetSet.h"
#include "Utf.h"
#include "Win32Dpi.h"
#include "Win32Error.h"
#include "Win32LiveRegion.h"
#include "Win32Subclass.h"

// The controls: the system's windows (of the classes commctrl.h names
// WC_BUTTON, WC_EDIT and WC_STATIC), each subclassed ahead of its class's
// procedure once its form is shown, with its peer (TWin32Button, TWin32Edit,
// TWin32Label).

TWidgetHandle* TWin32WidgetSet::CreateButton(const TWidgetParams& Params, TWidgetEvents& Events) {
  return CreateChild(std::make_unique<TWin32Button>(), Params, Events, L"Button",
                     BS_PUSHBUTTON | WS_TABSTOP, 0);
}

TWidgetHandle* TWin32WidgetSet::CreateEdit(const TWidgetParams& Params, TWidgetEvents& Events) {
  TWidgetHandle* Handle = CreateChild(std::make_unique<TWin32Edit>(), Params, Events, L"Edit",
                                      ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
  // What typing and pasting may bring (also the system's default).
  SendMessageW(Handle->Window, EM_SETLIMITTEXT, MaxEditLength, 0);
  return Handle;
}

TWidgetHandle* TWin32WidgetSet::CreateLabel(const TWidgetParams& Params, TWidgetEvents& Events) {
  // SS_NOPREFIX: a label shows an ampersand as it is.
  TWidgetHandle* Handle = CreateChild(std::make_unique<TWin32Label>(), Params, Events, L"Static",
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
  LoadCommonControls();
  Handle->Events = &Events;
  // WS_TABSTOP is SetTabOrder's to give or take; the kinds that the layer
  // makes tab stops have it from the start, which spares changing the style.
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
  // A control's own procedure comes ahead of its class's once its form is
  // shown (ShowForm), not yet: under Wine, comctl32 looks up a property of
  // the window for every message that passes a subclassed one, and making,
  // showing and painting the controls are most of the messages of a start.
  // A control that holds others takes their notifications from the start.
  try {
    HWND Form = GetAncestor(Window, GA_ROOT);
    if (IsWindowVisible(Form)) Subclass(*Handle);
    if (Params.Parent->Window != Form) Subclass(*Params.Parent);
  } catch (...) {
    FState.Handles.erase(Window);
    DestroyWindow(Window);
    throw;
  }
  SendMessageW(Window, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont(Window)), FALSE);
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
    Frame = static_cast<const TWin32Form&>(*Handle).FrameFor(Left, Top, Width, Height);
  }
  SetWindowPos(Handle->Window, nullptr, Frame.left, Frame.top, Frame.right - Frame.left,
               Frame.bottom - Frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32WidgetSet::SetText(TWidgetHandle* Handle, std::string_view Text) {
  Handle->SetText(Handle->NativeText(Text));
}

std::string TWin32WidgetSet::GetText(TWidgetHandle* Handle) {
  return Utf16ToUtf8(Handle->WindowText());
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

// A window already in its place is not moved: children are made at the
// bottom of the z-order, so controls made in tab order are in it already.
void TWin32WidgetSet::SetTabOrder(std::span<TWidgetHandle* const> Stops,
                                  std::span<TWidgetHandle* const> Others) {
  for (const TWidgetHandle* Other : Others) SetTabStop(Other->Window, false);
  HWND After = nullptr;
  for (const TWidgetHandle* Stop : Stops) {
    SetTabStop(Stop->Window, true);
    if (GetWindow(Stop->Window, GW_HWNDPREV) != After) {
      SetWindowPos(Stop->Window, After != nullptr ? After : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    After = Stop->Window;
  }
}

// Notifications carry the control's window; menus and accelerators, which a
// form does not have, carry none.
bool TWin32WidgetSet::Reflect(WPARAM WParam, LPARAM LParam) {
  TWidgetHandle* Child = FindHandle(reinterpret_cast<HWND>(LParam));
  return Child != nullptr && Child->Command(HIWORD(WParam));
}

void TWin32WidgetSet::Subclass(TWidgetHandle& Handle) const {
  if (!Win32Subclass::Set(Handle.Window, ControlProc, 0, reinterpret_cast<DWORD_PTR>(&Handle))) {
    throw Exception("SetWindowSubclass failed on a control's window");
  }
  Handle.Subclassed();
}

void TWin32WidgetSet::SubclassControls(HWND Form, bool BeforeShown) const {
  for (const auto& [Window, Handle] : FState.Handles) {
    if (IsChild(Form, Window) && (!BeforeShown || Handle->SubclassBeforeShown())) {
      Subclass(*Handle);
    }
  }
}

// The subclass is removed at the window's last message, before the window is
// gone, as SetWindowSubclass asks.
// https://learn.microsoft.com/windows/win32/controls/subclassing-overview
LRESULT CALLBACK TWin32WidgetSet::ControlProc(HWND Window, UINT Message, WPARAM WParam,
                                              LPARAM LParam, UINT_PTR Id, DWORD_PTR Peer) {
  if (Message == WM_COMMAND && Self().Reflect(WParam, LParam)) return 0;
  if (Message == WM_NCDESTROY) Win32Subclass::Remove(Window, ControlProc, Id);
  return reinterpret_cast<TWidgetHandle*>(Peer)->ControlMessage(Message, WParam, LParam);
}

TWin32Form* TWin32WidgetSet::FormOf(HWND Window) const {
  return dynamic_cast<TWin32Form*>(FindHandle(GetAncestor(Window, GA_ROOT)));
}

HFONT TWin32WidgetSet::FontFor(HWND Window) const {
  if (auto* Font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0))) return Font;
  return FormFont(Window);
}

// The layer makes no window outside a form.
HFONT TWin32WidgetSet::FormFont(HWND Window) const {
  const TWin32Form* Form = FormOf(Window);
  return Form != nullptr ? Form->Font() : nullptr;
}
