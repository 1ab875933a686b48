#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ProgramEntry.h"
#include "StartupTrace.h"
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

// The handler std::terminate calls by default, of the program's own in place
// of the C++ runtime's of this name. That one names the exception's type,
// for which it links the runtime's demangler, about 46 KB of the program;
// its message does not reach a user who started the program from Explorer
// either. Defining it here keeps the runtime's out of the link.
// https://gcc.gnu.org/onlinedocs/libstdc++/manual/termination.html
void __gnu_cxx::__verbose_terminate_handler() {
  // An exception thrown while this reports ends the process without a word.
  static bool Terminating = false;
  if (!Terminating) {
    Terminating = true;
    std::string Message = "an error could not be handled";
    if (const std::exception_ptr Current = std::current_exception()) {
      try {
        std::rethrow_exception(Current);
      } catch (const std::exception& E) {
        Message += std::string(": ") + E.what();
      } catch (...) {
        Message += " (not a std::exception)";
      }
    }
    ReportFatalError(Message.c_str());
  }
  std::abort();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  StartupTrace("wWinMain");
  return RunProgram();
}
