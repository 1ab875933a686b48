#pragma once

#include <windows.h>

class TControl;

// The native side of a control: its window. Forms keep here the child that
// had the focus when they were last deactivated, to give it back, and what
// their DPI gives them: the DPI, the icons at its sizes and the smallest
// client area the user can size them to.
struct TWidgetHandle {
  HWND Window = nullptr;
  TControl* Control = nullptr;
  HWND SavedFocus = nullptr;
  UINT Dpi = 96;
  HICON SmallIcon = nullptr;
  HICON BigIcon = nullptr;
  SIZE MinClient{};
};
