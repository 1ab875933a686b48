#pragma once

#include <windows.h>

// A static control whose text screen readers speak when it changes, with no
// need for the focus to be on it.
//
// SetWindowText raises EVENT_OBJECT_NAMECHANGE by itself, which a screen
// reader speaks only for the focused control. A live region is announced
// wherever it is: the control is annotated with the UI Automation property
// LiveSetting (polite), and each change raises EVENT_OBJECT_LIVEREGIONCHANGED.
// https://learn.microsoft.com/windows/win32/winauto/use-live-regions
// Windows 8 and later read both; older ones ignore them, so the program
// runs the same there.
namespace Win32LiveRegion {

// Annotates Static; needs COM on this thread (CoInitializeEx). Returns false
// where the system has no annotation service.
bool Mark(HWND Static);
// After the text of a marked control has changed.
void Changed(HWND Static);

}  // namespace Win32LiveRegion
