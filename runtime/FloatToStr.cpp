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
  char Digits[64];
  const char* End =
      std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::general, 15).ptr;

  // An empty separator would run the integer and fraction digits together.
  const std::string& Separator =
      FormatSettings.DecimalSeparator.empty() ? "." : FormatSettings.DecimalSeparator;
  std::string Text;
  for (const char* P = Digits; P != End; ++P) {
    if (*P == '.') {
      Text += Separator;
    } else if (*P == 'e') {
      // "e+20" / "e-07" become "E20" / "E-7".
      Text += 'E';
      ++P;
      if (*P == '-') Text += '-';
      ++P;
      while (P + 1 != End && *P == '0') ++P;
      Text.append(P, End);
      break;
    } else {
      Text += *P;
    }
  }
  return Text;
}

std::string FloatToStr(double Value) { return FloatToStr(Value, DefaultFormatSettings); }
