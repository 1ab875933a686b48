#include "TWin32Form.h"

#include <cmath>
#include <optional>

#include "Exception.h"
#include "TWin32WidgetSet.h"
#include "Win32Dpi.h"

// Each form has its monitor's DPI, and its controls the message font at
// that DPI. Windows reports a move to a monitor of another DPI
// (WM_DPICHANGED) and a new text size or font (WM_SETTINGCHANGE with
// SPI_SETNONCLIENTMETRICS); the form then scales.

namespace {

void ReplaceIcon(HWND Window, WPARAM Kind, HICON& Kept, HICON New) {
  if (New == nullptr) return;
  SendMessageW(Window, WM_SETICON, Kind, reinterpret_cast<LPARAM>(New));
  if (Kept != nullptr) DestroyIcon(Kept);
  Kept = New;
}

// Font made Factor times as high where Factor is below 1.
HFONT MakeFont(LOGFONTW Font, double Factor) {
  if (Factor < 1) {
    auto Height = static_cast<LONG>(std::lround(Font.lfHeight * Factor));
    if (Height == 0) Height = Font.lfHeight < 0 ? -1 : 1;
    Font.lfHeight = Height;
  }
  HFONT Made = CreateFontIndirectW(&Font);
  if (Made == nullptr) throw Exception("CreateFontIndirectW failed");
  return Made;
}

}  // namespace

TWin32Form::TWin32Form(TWin32WidgetSet& Widgets)
    : FWidgets(Widgets), FDpi(Win32Dpi::ForWindow(nullptr)) {}

void TWin32Form::Release() {
  for (HICON* Icon : {&FSmallIcon, &FBigIcon}) {
    if (*Icon != nullptr) DestroyIcon(*Icon);
    *Icon = nullptr;
  }
  if (FFont != nullptr) DeleteObject(FFont);
  FFont = nullptr;
}

bool TWin32Form::Message(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (DisplayMessage(Message, WParam, LParam)) return true;
  switch (Message) {
    case WM_CLOSE:
      Events->CloseRequested();
      return true;
    // As a dialog does: the control that had the focus when the form was
    // deactivated or minimised gets it back when the form gets the focus,
    // which DefWindowProcW gives it on activation, and on being restored.
    case WM_ACTIVATE:
      if (LOWORD(WParam) == WA_INACTIVE) SaveFocus();
      return false;
    case WM_SIZE:
      if (WParam == SIZE_MINIMIZED) {
        SaveFocus();
      } else if (GetActiveWindow() == Window && (GetFocus() == nullptr || GetFocus() == Window)) {
        RestoreFocus();
      }
      return false;
    case WM_SETFOCUS:
      RestoreFocus();
      return true;
    case WM_SETTINGCHANGE:
      FWidgets.SettingChanged(LParam);
      return false;
    default:
      return false;
  }
}

void TWin32Form::SaveFocus() {
  HWND Focus = GetFocus();
  if (Focus != nullptr && IsChild(Window, Focus)) FSavedFocus = Focus;
}

void TWin32Form::RestoreFocus() {
  HWND Target = FSavedFocus;
  if (Target == nullptr || !IsWindow(Target) || !IsChild(Window, Target)) {
    Target = GetNextDlgTabItem(Window, nullptr, FALSE);
  }
  if (Target != nullptr) SetFocus(Target);
}

// The window's own frame once it has one, which is what Windows draws at its
// DPI, else the frame the style has at the form's DPI.
RECT TWin32Form::FrameFor(int32_t Left, int32_t Top, int32_t Width, int32_t Height) const {
  const TMargins Margins = FrameMargins();
  return {Left, Top, Left + Margins.Left + Width + Margins.Right,
          Top + Margins.Top + Height + Margins.Bottom};
}

TMargins TWin32Form::FrameMargins() const {
  RECT Frame{}, Client{};
  POINT Origin{0, 0};
  if (Window != nullptr && !IsIconic(Window) && GetWindowRect(Window, &Frame) &&
      GetClientRect(Window, &Client) && ClientToScreen(Window, &Origin)) {
    return {Origin.x - Frame.left, Origin.y - Frame.top, Frame.right - Origin.x - Client.right,
            Frame.bottom - Origin.y - Client.bottom};
  }
  const RECT Around = Win32Dpi::FrameAround({0, 0, 0, 0}, Style, ExStyle, FDpi);
  return {-Around.left, -Around.top, Around.right, Around.bottom};
}

void TWin32Form::SendToControls(UINT Message, WPARAM WParam, LPARAM LParam) const {
  for (HWND Child = GetWindow(Window, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT)) {
    if (FWidgets.FindHandle(Child) != nullptr) SendMessageW(Child, Message, WParam, LParam);
  }
}

void TWin32Form::SetFontScale(double Factor) {
  if (Factor == FFontScale) return;
  FFontScale = Factor;
  ApplyFont(FMessageFont);
}

void TWin32Form::ApplyFont(const LOGFONTW& MessageFont) {
  HFONT Font = MakeFont(MessageFont, FFontScale);
  // Not redrawn one by one: the layer lays the form out anew and then
  // repaints it whole (SetChildBounds).
  SendToControls(WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  if (FFont != nullptr) DeleteObject(FFont);
  FFont = Font;
  FMessageFont = MessageFont;
}

void TWin32Form::ApplyDpi(UINT Dpi) {
  ApplyFont(FWidgets.MessageFont(Dpi));
  FDpi = Dpi;
  // The program's icon (QZV417/resources/QZV417.rc) at this DPI's sizes for
  // the caption and the taskbar. At the system DPI's, the form is given it
  // once painted (TWin32WidgetSet::GiveIcons), as an executable without one
  // is given the system's.
  if (Dpi == Win32Dpi::ForWindow(nullptr) && FSmallIcon == nullptr) return;
  ReplaceIcon(Window, ICON_SMALL, FSmallIcon,
              Win32Dpi::LoadIconAt(FWidgets.Instance(), L"MAINICON", SM_CXSMICON, Dpi));
  ReplaceIcon(Window, ICON_BIG, FBigIcon,
              Win32Dpi::LoadIconAt(FWidgets.Instance(), L"MAINICON", SM_CXICON, Dpi));
}

bool TWin32Form::DisplayMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case Win32Dpi::WM_DPICHANGED_MESSAGE:
      DpiChanged(WParam, LParam);
      return true;
    case WM_SETTINGCHANGE:
      // Sent to every top-level window; the other handlers of it go on.
      if (WParam == SPI_SETNONCLIENTMETRICS) {
        FWidgets.MessageFontChanged();
        ApplyDpi(FDpi);
        Events->DisplayChanged();
      } else if (WParam == SPI_SETHIGHCONTRAST) {
        ColoursChanged(Message, WParam, LParam);
      }
      return false;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      ColoursChanged(Message, WParam, LParam);
      return false;
    case WM_GETMINMAXINFO: {
      if (FMinClient.cx <= 0 && FMinClient.cy <= 0) return false;
      const RECT Min = FrameFor(0, 0, FMinClient.cx, FMinClient.cy);
      auto* Info = reinterpret_cast<MINMAXINFO*>(LParam);
      Info->ptMinTrackSize = {Min.right - Min.left, Min.bottom - Min.top};
      return true;
    }
    case WM_NCDESTROY:
      Release();
      return false;
    default:
      return false;
  }
}

// https://learn.microsoft.com/windows/win32/hidpi/wm-dpichanged
void TWin32Form::DpiChanged(WPARAM WParam, LPARAM LParam) {
  const UINT Dpi = HIWORD(WParam);
  if (!Win32Dpi::IsDisplayDpi(Dpi) || LOWORD(WParam) != Dpi) return;
  const std::optional<RECT> Suggested = Win32Dpi::SuggestedFrame(LParam);
  if (Suggested) {
    SetWindowPos(Window, nullptr, Suggested->left, Suggested->top,
                 Suggested->right - Suggested->left, Suggested->bottom - Suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ApplyDpi(Dpi);
  Events->DisplayChanged();
  if (!Suggested) Events->PlacementRefused();
}

// The common controls redraw in the new colours once told: a top-level
// window passes WM_SYSCOLORCHANGE and WM_THEMECHANGED on to them.
// https://learn.microsoft.com/windows/win32/gdi/wm-syscolorchange
void TWin32Form::ColoursChanged(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message != WM_SETTINGCHANGE) SendToControls(Message, WParam, LParam);
  RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
