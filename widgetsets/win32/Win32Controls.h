#pragma once

#include "TWidgetHandle.h"

// The text a window has.
std::u16string WindowText(HWND Window);

// The peers of the control kinds, on the system's BUTTON, EDIT and STATIC
// windows.

// A click (or Return while focused) reaches the layer, whatever window the
// button is in.
struct TWin32Button final : TWidgetHandle {
  bool Command(WORD Code) override;
  bool ReturnPressed() override;
};

// Its text cut to its limit, which WM_SETTEXT does not apply.
struct TWin32Edit final : TWidgetHandle {
  std::u16string NativeText(std::string_view Text) const override;
};

// A new text is announced to screen readers (Win32LiveRegion), the text it
// shows already is not announced again.
struct TWin32Label final : TWidgetHandle {
  ~TWin32Label() override;
  void SetText(const std::u16string& Text) override;
};
