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

// Where definitions are built in as data (not as Windows resources), the
// build generates one static TFormResource per definition, which registers
// it for FindFormResource; the texts must outlive the program (they are
// static arrays there).
class TFormResource {
 public:
  TFormResource(std::string_view ClassName, std::string_view FileName, std::string_view Text);
};
