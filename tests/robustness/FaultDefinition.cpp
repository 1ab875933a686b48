#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FaultDefinitions.h"
#include "FormResources.h"

// The program with one of the broken copies of its definition, the one that
// QZV_FAULT names ("missing": none at all), in place of the one built in:
// one executable for every kind of fault, not a link for each.
std::optional<TFormDefinition> FindFormResource(std::string_view ClassName) {
  const char* Fault = std::getenv("QZV_FAULT");
  const std::string_view Name = Fault != nullptr ? Fault : "";
  if (Name == "missing" || ClassName != "TQZV417f1") return std::nullopt;
  for (const TFaultDefinition& Definition : FaultDefinitions) {
    if (Definition.Name == Name) return TFormDefinition{"qzv417u1.form", Definition.Text};
  }
  // Not 1, which every fault's check expects.
  std::fprintf(stderr, "startup_faults: QZV_FAULT=\"%.60s\" names no fault\n",
               Fault != nullptr ? Fault : "");
  std::exit(2);
}
