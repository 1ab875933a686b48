/*
 * Holds one list of class descriptions, searched in order by name, which Register extends.
 */
#include "TClassRegistry.h"

#include <string>
#include <vector>

#include "Exception.h"
#include "TButton.h"
#include "TClassInfo.h"
#include "TEdit.h"
#include "TLabel.h"

namespace {
std::vector<const TClassInfo*>& Classes() {
  // Only addresses are stored, so this does not depend on the order of static initialisation.
  static std::vector<const TClassInfo*> Registered{&TButton::ClassInfo, &TEdit::ClassInfo,
                                                   &TLabel::ClassInfo};
  return Registered;
}
}  // namespace

void TClassRegistry::Register(const TClassInfo& Info) {
  const TClassInfo* Known = Find(Info.ClassName);
  // Registering the same class again does nothing; a different class under a taken name throws,
  // because Find could never reach it.
  if (Known == &Info) return;
  if (Known != nullptr) {
    throw EInvalidOperation("another class is registered as " + std::string(Info.ClassName));
  }
  Classes().push_back(&Info);
}

const TClassInfo* TClassRegistry::Find(std::string_view ClassName) {
  for (const TClassInfo* Info : Classes()) {
    if (Info->ClassName == ClassName) return Info;
  }
  return nullptr;
}
