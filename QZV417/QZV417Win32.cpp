#include <windows.h>

#include <cstdio>
#include <string>

#include "ProgramEntry.h"
#include "Utf.h"

namespace {

// A program of the GUI subsystem started from Explorer has no standard
// handles; started from a console or a script, it inherits them.
bool StderrUsable() {
  HANDLE Stderr = GetStdHandle(STD_ERROR_HANDLE);
  return Stderr != nullptr && Stderr != INVALID_HANDLE_VALUE &&
         GetFileType(Stderr) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void ReportFatalError(const char* Message) {
  if (StderrUsable()) {
    std::fprintf(stderr, "QZV417: %s\n", Message);
    std::fflush(stderr);
    return;
  }
  const std::u16string Text = Utf8ToUtf16(Message);
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(Text.c_str()), L"QZV417",
              MB_ICONERROR | MB_OK);
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunProgram(); }
