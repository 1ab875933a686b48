#include <cstdio>
#include <exception>

#include "TApplication.h"
#include "qzv417u1.h"

int main() {
  try {
    RequireDerivedFormResource = true;
    Application->Initialize();
    Application->CreateForm(QZV417f1);
    Application->Run();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "QZV417: %s\n", E.what());
    return 1;
  }
  return 0;
}
