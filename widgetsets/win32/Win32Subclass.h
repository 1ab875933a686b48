#pragma once

#include <windows.h>

// comctl32's window subclassing, which chains the procedures of a window:
// each calls the one before it through Next, so none is dropped. comctl32
// exports these by name only from version 6 (an executable's manifest asks
// for it), and is loaded when the widget set starts, not imported.
// https://learn.microsoft.com/windows/win32/controls/subclassing-overview
namespace Win32Subclass {

// commctrl.h's SUBCLASSPROC.
using TProcedure = LRESULT(CALLBACK*)(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                      UINT_PTR Id, DWORD_PTR Data);

// Finds the calls in Comctl32; false when it lacks one (GetLastError says
// why).
bool Load(HMODULE Comctl32);
// SetWindowSubclass; false when it failed.
bool Set(HWND Window, TProcedure Procedure, UINT_PTR Id, DWORD_PTR Data);
// RemoveWindowSubclass; at the latest at WM_NCDESTROY.
void Remove(HWND Window, TProcedure Procedure, UINT_PTR Id);
// DefSubclassProc: the message to the procedure before the caller's.
LRESULT Next(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

}  // namespace Win32Subclass
