#pragma once

#include <string_view>

// A stored form definition built into the executable as data. The build
// generates one static TFormResource per definition; the texts must outlive
// the program (they are static arrays there).
class TFormResource {
 public:
  TFormResource(std::string_view ClassName, std::string_view FileName, std::string_view Text);
};
