#include <windows.h>

#include "SettingChange.h"

// change_setting.exe WHAT VALUE: SettingChange::Make from a process of its
// own, which exits with what it returns.
int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 3) return 2;
  return SettingChange::Make(Argv[1], Argv[2]);
}
