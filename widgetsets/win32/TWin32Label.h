#pragma once

#include "TWidgetHandle.h"

// The peer of a label, on the system's STATIC window: a new text is
// announced to screen readers (Win32LiveRegion), the text it shows already
// is not announced again.
struct TWin32Label final : TWidgetHandle {
  ~TWin32Label() override;
  void SetText(const std::u16string& Text) override;
  LRESULT ControlMessage(UINT Message, WPARAM WParam, LPARAM LParam) override;
  // A screen reader may ask for the label's object as the form appears; the
  // annotation must come before the answer.
  bool SubclassBeforeShown() const override { return true; }
};
