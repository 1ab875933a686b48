#pragma once

#include <string>

// A finite Value in the general format with 15 significant digits, exactly
// rounded, in the C locale's notation whatever the process's locale:
// "26.565051177078", "1e+20", "-2.5e-07".
std::string GeneralDigits(double Value);
