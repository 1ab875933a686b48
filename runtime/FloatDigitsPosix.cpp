#include <clocale>
#include <cstdio>
#include <new>

#include "FloatDigits.h"

// C's %g, which std::to_chars with a precision is defined by, from the C
// library's printf: its code is mapped in every process already, while
// std::to_chars brings in libstdc++'s floating-point conversion and its
// tables, some 190 KiB of pages that nothing else in a Qt program touches.
// Qt makes the user's locale the process's, and printf writes that locale's
// decimal point, so this thread writes in the C locale for the call.
// https://pubs.opengroup.org/onlinepubs/9699919799/functions/uselocale.html
std::string GeneralDigits(double Value) {
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  // Only running out of memory keeps the C locale from being made.
  if (CLocale == nullptr) throw std::bad_alloc();
  const locale_t Previous = uselocale(CLocale);
  // The longest result, "-1.23456789012345e-308", fits many times over.
  char Text[64];
  const int Written = std::snprintf(Text, sizeof Text, "%.15g", Value);
  uselocale(Previous);
  return {Text, Written > 0 ? static_cast<size_t>(Written) : 0};
}
