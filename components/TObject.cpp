/*
 * Names objects by class: ClassName() asks the virtual GetClassInfo(), so a derived class's
 * override decides.
 */
#include "TObject.h"

#include "TClassInfo.h"

const TClassInfo TObject::ClassInfo{"TObject", nullptr, {}, nullptr, false};

const TClassInfo& TObject::GetClassInfo() const { return ClassInfo; }

std::string_view TObject::ClassName() const { return GetClassInfo().ClassName; }
