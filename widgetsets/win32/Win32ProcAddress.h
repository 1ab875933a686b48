#pragma once

#include <windows.h>

// Name's address in Module as a function pointer of type TFunction, or null
// (also for a null Module). Through a function type without parameters,
// which GCC takes from GetProcAddress's FARPROC without -Wcast-function-type.
template <typename TFunction>
TFunction Win32ProcAddress(HMODULE Module, const char* Name) {
  if (Module == nullptr) return nullptr;
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(GetProcAddress(Module, Name)));
}
