#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "TWidgetSet.h"

// The native side of a control or a form: its window and where its events
// go. What a kind does differently is its own class's (TWin32Form,
// TWin32Button, TWin32Edit, TWin32Label).
struct TWidgetHandle {
  TWidgetHandle() = default;
  TWidgetHandle(const TWidgetHandle&) = delete;
  TWidgetHandle& operator=(const TWidgetHandle&) = delete;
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
  // The text the window has.
  std::u16string WindowText() const;
  // A message for a control's window ahead of its class's procedure; the
  // default passes it on to the next in the chain (Win32Subclass::Next).
  virtual LRESULT ControlMessage(UINT Message, WPARAM WParam, LPARAM LParam);
  // True where ControlMessage must see what other programs send from the
  // moment the control's form shows, which is when they can first reach it;
  // the others' procedures come only after the form's first paint.
  virtual bool SubclassBeforeShown() const { return false; }
  // ControlMessage has just come ahead of the class's procedure: what it
  // would have changed in the messages that came before, it changes now.
  virtual void Subclassed() {}

  HWND Window = nullptr;
  TWidgetEvents* Events = nullptr;
};

// Text as the wide calls take it.
inline const wchar_t* Wide(const std::u16string& Text) {
  return reinterpret_cast<const wchar_t*>(Text.c_str());
}
