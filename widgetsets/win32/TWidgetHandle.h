#pragma once

#include <windows.h>

class TControl;

// The native side of a control: its window. Forms keep here the child that
// had the focus when they were last deactivated, to give it back.
struct TWidgetHandle {
  HWND Window = nullptr;
  TControl* Control = nullptr;
  HWND SavedFocus = nullptr;
};
