#include "MessageText.h"

#include <algorithm>
#include <cstdint>

namespace {

// How one character at Text[At] is shown, and how many bytes it takes there.
std::string_view Shown(std::string_view Text, size_t At, size_t& Bytes, char (&Escape)[8]) {
  static constexpr char Hex[] = "0123456789abcdef";
  const auto Byte = static_cast<uint8_t>(Text[At]);
  Bytes = 1;
  switch (Byte) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      break;
  }
  if (Byte < 0x20 || Byte == 0x7F) {
    Escape[0] = '\\';
    Escape[1] = 'x';
    Escape[2] = Hex[Byte >> 4];
    Escape[3] = Hex[Byte & 0xF];
    return {Escape, 4};
  }
  // U+0080 to U+009F, in UTF-8 C2 80 to C2 9F: a terminal takes C2 9B as CSI.
  if (Byte == 0xC2 && At + 1 < Text.size() && (static_cast<uint8_t>(Text[At + 1]) & 0xE0) == 0x80) {
    const auto Next = static_cast<uint8_t>(Text[At + 1]);
    Bytes = 2;
    std::copy_n("\\u00", 4, Escape);
    Escape[4] = Hex[Next >> 4];
    Escape[5] = Hex[Next & 0xF];
    return {Escape, 6};
  }
  // A character is its lead byte and the continuation bytes after it, so no
  // character is cut in two.
  while (At + Bytes < Text.size() && (static_cast<uint8_t>(Text[At + Bytes]) & 0xC0) == 0x80)
    ++Bytes;
  return Text.substr(At, Bytes);
}

size_t Characters(std::string_view Piece) {
  return static_cast<size_t>(std::count_if(
      Piece.begin(), Piece.end(), [](char C) { return (static_cast<uint8_t>(C) & 0xC0) != 0x80; }));
}

}  // namespace

std::string Shortened(std::string_view Text) {
  std::string Result;
  Result.reserve(std::min(Text.size(), MaxQuoted * 4) + 3);
  size_t Count = 0;
  for (size_t At = 0; At < Text.size();) {
    size_t Bytes = 0;
    char Escape[8];
    const std::string_view Piece = Shown(Text, At, Bytes, Escape);
    const size_t Width = Characters(Piece);
    if (Count + Width > MaxQuoted) {
      Result += "\u2026";
      break;
    }
    Result += Piece;
    Count += Width;
    At += Bytes;
  }
  return Result;
}

std::string Quoted(std::string_view Text) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about
  // "\"" + std::string(...).
  std::string Result;
  Result += '"';
  Result += Shortened(Text);
  Result += '"';
  return Result;
}
