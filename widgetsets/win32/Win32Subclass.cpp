/*
 * Forwards window subclassing to three comctl32 functions whose addresses Load keeps in State.
 * Load must have returned true before Set, Remove or Next is called, as they use the pointers
 * unchecked, and the module has to stay loaded as long as they are in use.
 */
#include "Win32Subclass.h"

#include "Win32ProcAddress.h"

namespace {

using TSetWindowSubclass = BOOL(WINAPI*)(HWND, Win32Subclass::TProcedure, UINT_PTR, DWORD_PTR);
using TRemoveWindowSubclass = BOOL(WINAPI*)(HWND, Win32Subclass::TProcedure, UINT_PTR);
using TDefSubclassProc = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

struct TState {
  TSetWindowSubclass SetWindowSubclass = nullptr;
  TRemoveWindowSubclass RemoveWindowSubclass = nullptr;
  TDefSubclassProc DefSubclassProc = nullptr;
};
TState State;

}  // namespace

bool Win32Subclass::Load(HMODULE Comctl32) {
  State.SetWindowSubclass = Win32ProcAddress<TSetWindowSubclass>(Comctl32, "SetWindowSubclass");
  State.RemoveWindowSubclass =
      Win32ProcAddress<TRemoveWindowSubclass>(Comctl32, "RemoveWindowSubclass");
  State.DefSubclassProc = Win32ProcAddress<TDefSubclassProc>(Comctl32, "DefSubclassProc");
  return State.SetWindowSubclass != nullptr && State.RemoveWindowSubclass != nullptr &&
         State.DefSubclassProc != nullptr;
}

// Procedure and Id together identify a subclass: setting the same pair on a window again replaces
// its Data.
bool Win32Subclass::Set(HWND Window, TProcedure Procedure, UINT_PTR Id, DWORD_PTR Data) {
  return State.SetWindowSubclass(Window, Procedure, Id, Data) != FALSE;
}

void Win32Subclass::Remove(HWND Window, TProcedure Procedure, UINT_PTR Id) {
  State.RemoveWindowSubclass(Window, Procedure, Id);
}

// A procedure that returns without calling this ends the message there.
LRESULT Win32Subclass::Next(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  return State.DefSubclassProc(Window, Message, WParam, LParam);
}
