#pragma once

#include "TWidgetHandle.h"

// The peer of a button, on the system's BUTTON window: a click (or Return
// while focused) reaches the layer, whatever window the button is in.
struct TWin32Button final : TWidgetHandle {
  bool Command(WORD Code) override;
  bool ReturnPressed() override;
};
