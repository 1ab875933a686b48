#include <map>
#include <string>

#include "FormResources.h"

namespace {
// Filled during static initialisation, before main, and only read after.
std::map<std::string, TFormDefinition, std::less<>>& Definitions() {
  // Built on first use, so a static TFormResource in another source file may register before this
  // file's statics are initialised.
  static std::map<std::string, TFormDefinition, std::less<>> Registered;
  return Registered;
}
}  // namespace

TFormResource::TFormResource(std::string_view ClassName, std::string_view FileName,
                             std::string_view Text) {
  // A second definition for the same class name is ignored: emplace keeps the first.
  Definitions().emplace(ClassName, TFormDefinition{FileName, Text});
}

std::optional<TFormDefinition> FindFormResource(std::string_view ClassName) {
  const auto Found = Definitions().find(ClassName);
  if (Found == Definitions().end()) return std::nullopt;
  return Found->second;
}
