#include "FloatToStr.h"

#include <charconv>
#include <cmath>

std::string FloatToStr(double Value, const TFormatSettings& FormatSettings) {
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "Inf" : "-Inf";
  if (Value == 0) Value = 0;  // no "-0"

  // std::to_chars is exact and ignores the C locale, unlike printf.
  // The longest result, "-1.23456789012345e-308", fits many times over, so
  // the call cannot run out of room.
  char digits[64];
  const char* end =
      std::to_chars(digits, digits + sizeof digits, Value, std::chars_format::general, 15).ptr;

  // An empty separator would run the integer and fraction digits together.
  const std::string& separator =
      FormatSettings.DecimalSeparator.empty() ? "." : FormatSettings.DecimalSeparator;
  std::string text;
  for (const char* p = digits; p != end; ++p) {
    if (*p == '.') {
      text += separator;
    } else if (*p == 'e') {
      // "e+20" / "e-07" become "E20" / "E-7".
      text += 'E';
      ++p;
      if (*p == '-') text += '-';
      ++p;
      while (p + 1 != end && *p == '0') ++p;
      text.append(p, end);
      break;
    } else {
      text += *p;
    }
  }
  return text;
}

std::string FloatToStr(double Value) { return FloatToStr(Value, DefaultFormatSettings); }
