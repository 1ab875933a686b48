#include "TPublished.h"

const TPublishedField* TPublishedTable::FindField(std::string_view Name) const {
  for (const TPublishedField& Field : Fields) {
    if (Field.Name == Name) return &Field;
  }
  return nullptr;
}

const TPublishedMethod* TPublishedTable::FindMethod(std::string_view Name) const {
  for (const TPublishedMethod& Method : Methods) {
    if (Method.Name == Name) return &Method;
  }
  return nullptr;
}
