#include <charconv>

#include "FloatDigits.h"

// std::to_chars is exact and ignores the C locale; msvcrt's printf is
// neither.
std::string GeneralDigits(double Value) {
  // The longest result, "-1.23456789012345e-308", fits many times over, so
  // the call cannot run out of room.
  char Digits[64];
  const char* End =
      std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::general, 15).ptr;
  return {Digits, static_cast<size_t>(End - Digits)};
}
