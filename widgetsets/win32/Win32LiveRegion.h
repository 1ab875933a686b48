#pragma once

#include <windows.h>

// Static controls whose text screen readers speak when it changes, with no
// need for the focus to be on them.
//
// SetWindowText raises EVENT_OBJECT_NAMECHANGE by itself, which a screen
// reader speaks only for the focused control. A live region is announced
// wherever it is: the control is annotated with the UI Automation property
// LiveSetting (polite), and each change raises EVENT_OBJECT_LIVEREGIONCHANGED.
// https://learn.microsoft.com/windows/win32/winauto/use-live-regions
// Windows 8 and later read both; older ones ignore them, so the program
// runs the same there.
//
// The annotation is COM's, which costs a process that no screen reader
// looks at ole32, oleacc and their start. So the controls are annotated
// when a client first asks any of them for its accessible object
// (WM_GETOBJECT), before the control answers: only then are ole32 loaded
// and COM started on the thread. Everything runs on the thread of the
// windows.
namespace Win32LiveRegion {

// Static becomes a live region: annotated now when COM is started already,
// else when the first live region is asked for its object.
void Add(HWND Static);
// Before Static is destroyed.
void Remove(HWND Static);
// A window got WM_GETOBJECT; call before its procedure answers.
void ObjectAsked(HWND Window);
// After the text of a live region has changed.
void Changed(HWND Static);
// Ends COM on the thread if ObjectAsked started it, with the windows gone.
void Release();

}  // namespace Win32LiveRegion
