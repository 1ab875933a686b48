#pragma once

#include <string_view>

// A stored form definition built into the executable as data. The build
// generates one static TFormResource per definition; the text must outlive
// the program (it is a static array there).
class TFormResource {
 public:
  TFormResource(std::string_view ClassName, std::string_view Text);
};
