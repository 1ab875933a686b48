/*
 * Rewrites the C-locale digits from GeneralDigits with the given separator and a shorter exponent.
 */
#include "FloatToStr.h"

#include <cmath>

#include "FloatDigits.h"

std::string FloatToStr(double Value, const TFormatSettings& FormatSettings) {
  // NaN and the infinities are answered here because GeneralDigits takes only finite values.
  if (std::isnan(Value)) return "NaN";
  if (std::isinf(Value)) return Value > 0 ? "Inf" : "-Inf";
  if (Value == 0) Value = 0;  // no "-0"

  const std::string Digits = GeneralDigits(Value);

  // An empty separator would run the integer and fraction digits together.
  const std::string& Separator =
      FormatSettings.DecimalSeparator.empty() ? "." : FormatSettings.DecimalSeparator;
  std::string Text;
  const char* const End = Digits.data() + Digits.size();
  for (const char* P = Digits.data(); P != End; ++P) {
    if (*P == '.') {
      Text += Separator;
    } else if (*P == 'e') {
      // "e+20" / "e-07" become "E20" / "E-7".
      Text += 'E';
      ++P;
      if (*P == '-') Text += '-';
      // Steps past the exponent's sign, which is always written; the loop then drops leading zeros
      // but keeps the last digit.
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
