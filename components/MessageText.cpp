#include "MessageText.h"

#include <algorithm>
#include <cstdint>

std::string Shortened(std::string_view Text) {
  // Counted as the reader counts columns: UTF-8 continuation bytes belong
  // to the character before, so no character is cut in two.
  size_t Characters = 0, End = 0;
  for (; End < Text.size(); ++End) {
    if ((static_cast<uint8_t>(Text[End]) & 0xC0) != 0x80 && Characters++ == MaxQuoted) break;
  }
  std::string Result(Text.substr(0, End));
  if (End < Text.size()) Result += "\u2026";
  return Result;
}

std::string Quoted(std::string_view Text) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // "\"" + std::string(...).
  std::string Result;
  Result.reserve(std::min(Text.size(), MaxQuoted * 4) + 5);
  Result += '"';
  Result += Shortened(Text);
  Result += '"';
  return Result;
}
