/*
 * Ties a label's text changes and object requests to its live region.
 */
#include "TWin32Label.h"

#include "Win32LiveRegion.h"

TWin32Label::~TWin32Label() { Win32LiveRegion::Remove(Window); }

void TWin32Label::SetText(const std::u16string& Text) {
  if (WindowText() == Text) return;
  TWidgetHandle::SetText(Text);
  // Comes after the text is set, so a reader answering the announcement finds the new one.
  Win32LiveRegion::Changed(Window);
}

LRESULT TWin32Label::ControlMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_GETOBJECT) Win32LiveRegion::ObjectAsked(Window);
  return TWidgetHandle::ControlMessage(Message, WParam, LParam);
}
