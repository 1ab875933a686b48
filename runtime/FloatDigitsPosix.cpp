#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FloatDigits.h"

// From the C library's printf, which rounds exactly as std::to_chars does.
// Its code is mapped in every process already, while std::to_chars with a
// precision brings in libstdc++'s floating-point conversion and its tables,
// some 190 KiB of pages that nothing else in a Qt program touches.
//
// Qt makes the user's locale the process's, and printf writes that locale's
// decimal point, which may be several bytes ("\u066B" in UTF-8) or none at
// all. So the digits are taken from the exponent form, where the first one
// alone stands before the point, and the general form is laid out here, as
// C's %g lays it out.
std::string GeneralDigits(double Value) {
  constexpr int Precision = 15;
  char Text[64];
  const int Written = std::snprintf(Text, sizeof Text, "%.*e", Precision - 1, Value);
  const std::string_view Printed(Text, std::clamp(Written, 0, static_cast<int>(sizeof Text) - 1));
  const size_t E = Printed.rfind('e');
  if (E == std::string_view::npos) return std::string(Printed);
  std::string Digits;
  for (const char C : Printed.substr(0, E)) {
    if (C >= '0' && C <= '9') Digits += C;
  }
  // As printf writes it: a sign and at least two digits ("+20", "-07").
  const std::string_view Exponent = Printed.substr(E + 1);
  const long Power = std::strtol(Text + E + 1, nullptr, 10);

  std::string Result = Printed.starts_with('-') ? "-" : "";
  std::string Fraction;
  const bool Plain = Power >= -4 && Power < Precision;
  if (Plain && Power >= 0) {
    Result += Digits.substr(0, static_cast<size_t>(Power) + 1);
    Fraction = Digits.substr(static_cast<size_t>(Power) + 1);
  } else if (Plain) {
    Result += '0';
    Fraction = std::string(static_cast<size_t>(-Power - 1), '0') + Digits;
  } else {
    Result += Digits.substr(0, 1);
    Fraction = Digits.substr(1);
  }
  Fraction.erase(Fraction.find_last_not_of('0') + 1);
  if (!Fraction.empty()) Result += '.' + Fraction;
  if (!Plain) Result += 'e' + std::string(Exponent);
  return Result;
}
