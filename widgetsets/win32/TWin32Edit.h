#pragma once

#include "TWidgetHandle.h"

// The peer of an entry field, on the system's EDIT window: its text cut to
// its limit, which WM_SETTEXT does not apply.
struct TWin32Edit final : TWidgetHandle {
  std::u16string NativeText(std::string_view Text) const override;
  LRESULT ControlMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;
  void Subclassed() override;
};
