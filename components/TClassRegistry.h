#pragma once

#include <string_view>

struct TClassInfo;

// The classes that stored form definitions may create, by name. The standard
// controls are registered from the start.
class TClassRegistry {
 public:
  static void Register(const TClassInfo& Info);
  static const TClassInfo* Find(std::string_view ClassName);
};
