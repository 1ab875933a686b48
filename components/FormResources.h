#pragma once

#include <optional>
#include <string_view>

// A stored form definition as built into the executable: the text, and the
// name of the file it was built from, which messages about it give.
struct TFormDefinition {
  std::string_view FileName;
  std::string_view Text;
};

// The stored form definition of a form class, looked up by the class name in
// the resources built into the executable; empty when there is none.
std::optional<TFormDefinition> FindFormResource(std::string_view ClassName);
