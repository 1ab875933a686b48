#include <cstdio>
#include <cstdlib>
#include <exception>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "ProgramEntry.h"
#include "StartupTrace.h"
#include "TApplication.h"
#include "qzv417u1.h"

int RunProgram() {
  try {
    RequireDerivedFormResource = true;
    Application->Initialize();
    StartupTrace("initialized");
    Application->CreateForm(QZV417f1);
    StartupTrace("form-created");
    Application->Run();
  } catch (const std::exception& E) {
    ReportFatalError(E.what());
    return 1;
  }
  return 0;
}

#ifndef _WIN32
void ReportFatalError(const char* Message) { std::fprintf(stderr, "QZV417: %s\n", Message); }

int main() {
  StartupTrace("main");
  const int Status = RunProgram();
  // After a run the program has closed its window and destroyed its
  // objects, Qt's among them (TApplication::Run); after an error it has
  // said why. What exit() would add is every shared library's destructors,
  // code that nothing ran before: faulting it in raised the peak memory by
  // some 400 KiB once the window had gone. The streams are flushed here
  // instead, and a sanitizer build still checks for leaks.
  std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
  __lsan_do_leak_check();
#endif
  std::quick_exit(Status);
}
#endif
