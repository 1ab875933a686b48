#include <windows.h>

#include "SettingChange.h"
#include "Win32Dpi.h"

// change_setting.exe WHAT VALUE: SettingChange::Make from a process of its
// own, which exits with what it returns.
int wmain(int Argc, wchar_t** Argv) {
  if (Argc != 3) return 2;
  // As aware as the program's windows, so that a font height is in their
  // pixels: Wine 10 starts a process DPI-unaware and gives it the metrics
  // scaled to 96 DPI (-27 at 144 DPI would become -41 in the window).
  Win32Dpi::MakeProcessAware();
  return SettingChange::Make(Argv[1], Argv[2]);
}
