#include <optional>

#include "TWin32WidgetSet.h"
#include "Win32Dpi.h"

// The DPI and the message font of the forms: each form has its monitor's
// DPI, and its controls the message font at that DPI. Windows reports a move
// to a monitor of another DPI (WM_DPICHANGED) and a new text size or font
// (WM_SETTINGCHANGE with SPI_SETNONCLIENTMETRICS); the form then scales.

namespace {

void ReplaceIcon(HWND Window, WPARAM Kind, HICON& Kept, HICON New) {
  if (New == nullptr) return;
  SendMessageW(Window, WM_SETICON, Kind, reinterpret_cast<LPARAM>(New));
  if (Kept != nullptr) DestroyIcon(Kept);
  Kept = New;
}

}  // namespace

// The frame at Left, Top that gives the form the client size Width x Height:
// the window's own frame once it has one, which is what Windows draws at its
// DPI, else the frame the style has at the form's DPI.
RECT TWin32WidgetSet::FrameFor(const TWidgetHandle& Form, int32_t Left, int32_t Top, int32_t Width,
                               int32_t Height) const {
  const TMargins Margins = FrameMarginsOf(Form);
  return {Left, Top, Left + Margins.Left + Width + Margins.Right,
          Top + Margins.Top + Height + Margins.Bottom};
}

TMargins TWin32WidgetSet::FrameMarginsOf(const TWidgetHandle& Form) {
  RECT Frame{}, Client{};
  POINT Origin{0, 0};
  if (Form.Window != nullptr && !IsIconic(Form.Window) && GetWindowRect(Form.Window, &Frame) &&
      GetClientRect(Form.Window, &Client) && ClientToScreen(Form.Window, &Origin)) {
    return {Origin.x - Frame.left, Origin.y - Frame.top, Frame.right - Origin.x - Client.right,
            Frame.bottom - Origin.y - Client.bottom};
  }
  const RECT Around = Win32Dpi::FrameAround({0, 0, 0, 0}, FormStyle, FormExStyle, Form.Dpi);
  return {-Around.left, -Around.top, Around.right, Around.bottom};
}

HFONT TWin32WidgetSet::FontFor(HWND Window) {
  if (auto* Font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0))) return Font;
  const TWidgetHandle* Form = FindHandle(GetAncestor(Window, GA_ROOT));
  return Form != nullptr ? ControlFont(*Form) : FState.Fonts.ForDpi(Win32Dpi::ForWindow(Window));
}

HFONT TWin32WidgetSet::ControlFont(const TWidgetHandle& Form) {
  return FState.Fonts.ForDpi(Form.Dpi, Form.FontScale);
}

namespace {

// Sends Message to each of Form's controls that Widgets made.
void SendToControls(const TWin32WidgetSet& Widgets, HWND Form, UINT Message, WPARAM WParam,
                    LPARAM LParam) {
  for (HWND Child = GetWindow(Form, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT)) {
    if (Widgets.FindHandle(Child) != nullptr) SendMessageW(Child, Message, WParam, LParam);
  }
}

}  // namespace

void TWin32WidgetSet::ApplyDpi(TWidgetHandle& Form, UINT Dpi) {
  Form.Dpi = Dpi;
  // Not redrawn one by one: the layer lays the form out anew and then
  // repaints it whole (SetChildBounds).
  SendToControls(*this, Form.Window, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(Form)),
                 FALSE);
  // The program's icon (QZV417/resources/QZV417.rc) at this DPI's sizes for
  // the caption and the taskbar. The window class has it at the system DPI's
  // already, and an executable without one keeps the class's.
  if (Dpi == Win32Dpi::ForWindow(nullptr) && Form.SmallIcon == nullptr) return;
  ReplaceIcon(Form.Window, ICON_SMALL, Form.SmallIcon,
              Win32Dpi::LoadIconAt(FState.Instance, L"MAINICON", SM_CXSMICON, Dpi));
  ReplaceIcon(Form.Window, ICON_BIG, Form.BigIcon,
              Win32Dpi::LoadIconAt(FState.Instance, L"MAINICON", SM_CXICON, Dpi));
}

bool TWin32WidgetSet::DisplayMessage(TWidgetHandle& Form, UINT Message, WPARAM WParam,
                                     LPARAM LParam) {
  switch (Message) {
    case Win32Dpi::WM_DPICHANGED_MESSAGE:
      DpiChanged(Form, WParam, LParam);
      return true;
    case WM_SETTINGCHANGE:
      // Sent to every top-level window; the other handlers of it go on.
      if (WParam == SPI_SETNONCLIENTMETRICS) {
        FState.Fonts.Refresh();
        ApplyDpi(Form, Form.Dpi);
        Form.Events->DisplayChanged();
      } else if (WParam == SPI_SETHIGHCONTRAST) {
        ColoursChanged(Form, Message, WParam, LParam);
      }
      return false;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      ColoursChanged(Form, Message, WParam, LParam);
      return false;
    case WM_GETMINMAXINFO: {
      if (Form.MinClient.cx <= 0 && Form.MinClient.cy <= 0) return false;
      const RECT Min = FrameFor(Form, 0, 0, Form.MinClient.cx, Form.MinClient.cy);
      auto* Info = reinterpret_cast<MINMAXINFO*>(LParam);
      Info->ptMinTrackSize = {Min.right - Min.left, Min.bottom - Min.top};
      return true;
    }
    case WM_NCDESTROY:
      if (Form.SmallIcon != nullptr) DestroyIcon(Form.SmallIcon);
      if (Form.BigIcon != nullptr) DestroyIcon(Form.BigIcon);
      Form.SmallIcon = Form.BigIcon = nullptr;
      return false;
    default:
      return false;
  }
}

// https://learn.microsoft.com/windows/win32/hidpi/wm-dpichanged
void TWin32WidgetSet::DpiChanged(TWidgetHandle& Form, WPARAM WParam, LPARAM LParam) {
  const UINT Dpi = HIWORD(WParam);
  if (!Win32Dpi::IsDisplayDpi(Dpi) || LOWORD(WParam) != Dpi) return;
  const std::optional<RECT> Suggested = Win32Dpi::SuggestedFrame(LParam);
  if (Suggested) {
    SetWindowPos(Form.Window, nullptr, Suggested->left, Suggested->top,
                 Suggested->right - Suggested->left, Suggested->bottom - Suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ApplyDpi(Form, Dpi);
  Form.Events->DisplayChanged();
  if (!Suggested) Form.Events->PlacementRefused();
}

// The common controls redraw in the new colours once told: a top-level
// window passes WM_SYSCOLORCHANGE and WM_THEMECHANGED on to them.
// https://learn.microsoft.com/windows/win32/gdi/wm-syscolorchange
void TWin32WidgetSet::ColoursChanged(TWidgetHandle& Form, UINT Message, WPARAM WParam,
                                     LPARAM LParam) {
  if (Message != WM_SETTINGCHANGE) {
    SendToControls(*this, Form.Window, Message, WParam, LParam);
  }
  RedrawWindow(Form.Window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

TDisplayMetrics TWin32WidgetSet::DisplayMetrics(TWidgetHandle* Form) {
  TDisplayMetrics Metrics;
  Metrics.Dpi = static_cast<int32_t>(Form != nullptr ? Form->Dpi : Win32Dpi::ForWindow(nullptr));
  LOGFONTW Font{};
  GetObjectW(FState.Fonts.ForDpi(static_cast<UINT>(Metrics.Dpi)), sizeof(Font), &Font);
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
  return Form != nullptr ? FrameMarginsOf(*Form) : TMargins{};
}

TRect TWin32WidgetSet::FrameBounds(TWidgetHandle* Form) {
  RECT Frame{};
  GetWindowRect(Form->Window, &Frame);
  return {Frame.left, Frame.top, Frame.right - Frame.left, Frame.bottom - Frame.top};
}

void TWin32WidgetSet::SetClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) {
  const RECT Around = FrameFor(*Form, 0, 0, Width, Height);
  SetWindowPos(Form->Window, nullptr, 0, 0, Around.right - Around.left, Around.bottom - Around.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32WidgetSet::SetMinClientSize(TWidgetHandle* Form, int32_t Width, int32_t Height) {
  Form->MinClient = {Width, Height};
}

void TWin32WidgetSet::SetFontScale(TWidgetHandle* Form, double Factor) {
  if (Factor == Form->FontScale) return;
  Form->FontScale = Factor;
  ApplyDpi(*Form, Form->Dpi);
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
