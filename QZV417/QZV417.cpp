/*
 * Runs the start-up steps in a fixed order, Initialize, CreateForm, then Run, with trace marks
 * between them; a std::exception escaping any of them is reported and becomes exit code 1.
 */
#include <cstdio>
#include <exception>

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
  return RunProgram();
}
#endif
