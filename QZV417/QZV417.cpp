#include <cstdio>
#include <exception>

#include "ProgramEntry.h"
#include "TApplication.h"
#include "qzv417u1.h"

int RunProgram() {
  try {
    RequireDerivedFormResource = true;
    Application->Initialize();
    Application->CreateForm(QZV417f1);
    Application->Run();
  } catch (const std::exception& E) {
    ReportFatalError(E.what());
    return 1;
  }
  return 0;
}

#ifndef _WIN32
void ReportFatalError(const char* Message) { std::fprintf(stderr, "QZV417: %s\n", Message); }

int main() { return RunProgram(); }
#endif
