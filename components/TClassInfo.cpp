/*
 * Both lookups follow Parent from a class up through its bases until it is null.
 */
#include "TClassInfo.h"

const TPropertyInfo* TClassInfo::FindProperty(std::string_view Name) const {
  for (const TClassInfo* Info = this; Info != nullptr; Info = Info->Parent) {
    for (const TPropertyInfo& Property : Info->Properties) {
      // The nearest class wins when a base lists the same name.
      if (Property.Name == Name) return &Property;
    }
  }
  return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
  for (const TClassInfo* Info = this; Info != nullptr; Info = Info->Parent) {
    if (Info == &Other) return true;
  }
  return false;
}
