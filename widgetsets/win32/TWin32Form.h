#pragma once

#include <windows.h>

#include "TWidgetHandle.h"

class TWin32WidgetSet;

// The peer of a form, a window of the widget set's own class: what only a
// form has. It keeps the child that had the focus when it was last
// deactivated, to give it back, and what its DPI gives it: the DPI, the
// icons at its sizes, the smallest client area the user can size it to and
// its controls' font, the message font at its DPI made FontScale times as
// high (below 1 where the layer lowered the scale to fit the work area).
class TWin32Form final : public TWidgetHandle {
 public:
  static constexpr DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  static constexpr DWORD ExStyle = 0;

  explicit TWin32Form(TWin32WidgetSet& Widgets);
  ~TWin32Form() override { Release(); }

  // A message for the form's window; true when handled (the result is 0),
  // false leaves it to DefWindowProcW.
  bool Message(UINT Message, WPARAM WParam, LPARAM LParam);

  // Gives the form and its controls what Dpi needs: the font, the icons.
  void ApplyDpi(UINT Dpi);
  UINT Dpi() const { return FDpi; }
  // The message font at the form's DPI, as the system gave it.
  const LOGFONTW& MessageFont() const { return FMessageFont; }
  HFONT Font() const { return FFont; }
  void SetFontScale(double Factor);
  void SetMinClientSize(SIZE Size) { FMinClient = Size; }
  // The child to focus when the form is restored or activated; null for
  // the first in the tab order.
  void SetSavedFocus(HWND Child) { FSavedFocus = Child; }

  // The frame at Left, Top that gives the form the client size Width x
  // Height.
  RECT FrameFor(int32_t Left, int32_t Top, int32_t Width, int32_t Height) const;
  TMargins FrameMargins() const;

 private:
  // A message about the display or the message font: the DPI changed, a
  // sizing asks for the minimum size, the metrics changed. True when handled
  // (the result is 0).
  bool DisplayMessage(UINT Message, WPARAM WParam, LPARAM LParam);
  // WM_DPICHANGED: a DPI no display has changes nothing, and a suggested
  // frame on no screen is left to the layer's placement.
  void DpiChanged(WPARAM WParam, LPARAM LParam);
  // The system's colours or visual style changed (high contrast turned on or
  // off among them): the controls learn of it and the whole form repaints.
  void ColoursChanged(UINT Message, WPARAM WParam, LPARAM LParam);
  // Gives the controls MessageFont made FontScale times as high.
  void ApplyFont(const LOGFONTW& MessageFont);
  // Sends Message to each of the form's controls that the widget set made.
  void SendToControls(UINT Message, WPARAM WParam, LPARAM LParam) const;
  // Keeps the child that has the focus.
  void SaveFocus();
  // Focuses the kept child, or the first in the tab order.
  void RestoreFocus();
  // The font and the icons, once the window no longer needs them.
  void Release();

  TWin32WidgetSet& FWidgets;
  HWND FSavedFocus = nullptr;
  UINT FDpi = 96;
  HICON FSmallIcon = nullptr;
  HICON FBigIcon = nullptr;
  SIZE FMinClient{};
  double FFontScale = 1;
  // The message font its font was made from, at its DPI.
  LOGFONTW FMessageFont{};
  HFONT FFont = nullptr;
};
