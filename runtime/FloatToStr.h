#pragma once

#include <string>

#include "TFormatSettings.h"

// General number format with 15 significant digits: plain decimal notation
// for ordinary magnitudes, trailing zeros after the separator dropped, and
// exponent notation ("1.5E20", "2.5E-7") where plain notation would need
// more than 15 digits before the separator or more than four leading zeros
// after it. NaN and the infinities read "NaN", "Inf" and "-Inf".
std::string FloatToStr(double Value, const TFormatSettings& FormatSettings);
std::string FloatToStr(double Value);
