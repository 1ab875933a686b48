/*
 * Looks up a form's published rows by exact, case-sensitive name. The first match is the only one,
 * since the constructor rejects duplicates; null means no such row.
 */
#include "TPublished.h"

#include "Exception.h"

void TPublishedTable::ThrowTwoOfOneName() {
  throw EInvalidOperation("a published table has two rows of one name");
}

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
