#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "TWidgetSet.h"

// The native side of a control: its window and where its events go. What a
// kind of control does differently is its own class's (Win32Controls.h); a
// form is this class itself. Forms keep here the child that had the focus
// when they were last deactivated, to give it back, and what their DPI gives
// them: the DPI, the icons at its sizes, the smallest client area the user
// can size them to and the factor of their controls' font (below 1 where the
// layer lowered the scale to fit the work area).
struct TWidgetHandle {
  virtual ~TWidgetHandle() = default;
  // A notification the window sent its parent in WM_COMMAND, passed back to
  // it whatever the parent is; true when handled.
  virtual bool Command(WORD /*Code*/) { return false; }
  // Return (or Enter on the keypad) pressed while the window has the focus;
  // true when it acts on it.
  virtual bool ReturnPressed() { return false; }
  // Text as the window takes it.
  virtual std::u16string NativeText(std::string_view Text) const;
  // Gives the window Text, which NativeText made.
  virtual void SetText(const std::u16string& Text);

  HWND Window = nullptr;
  TWidgetEvents* Events = nullptr;
  HWND SavedFocus = nullptr;
  UINT Dpi = 96;
  HICON SmallIcon = nullptr;
  HICON BigIcon = nullptr;
  SIZE MinClient{};
  double FontScale = 1;
};
