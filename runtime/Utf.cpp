/*
 * Converts between UTF-8 and UTF-16 one code point at a time. DecodeUtf8 alone judges what is
 * well-formed UTF-8: Utf8ToUtf16 turns its empty answers into U+FFFD, while IsValidUtf8 stops at
 * the first one. Loops over it end because a call consumes at least the lead byte, even on an
 * error.
 */
#include "Utf.h"

#include <cstdint>

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The caller must have replaced surrogates already, as they would be encoded like any other value.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& Out, char32_t CodePoint) {
  if (CodePoint < 0x80) {
    Out += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    Out += static_cast<char>(0xC0 | (CodePoint >> 6));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint < 0x10000) {
    Out += static_cast<char>(0xE0 | (CodePoint >> 12));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (CodePoint >> 18));
    Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
}

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view Text, size_t& Pos) {
  const auto Byte = [&](size_t I) { return static_cast<uint8_t>(Text[I]); };
  const uint8_t Lead = Byte(Pos++);
  if (Lead < 0x80) return Lead;
  int Length;
  char32_t CodePoint;
  // Bounds for the next continuation byte. The lead narrows them for the second byte only: after
  // E0 it must be at least A0, or the value would have fitted in two bytes.
  uint8_t Lo = 0x80, Hi = 0xBF;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, CodePoint = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, CodePoint = Lead & 0x0F;
    if (Lead == 0xE0) Lo = 0xA0;
    if (Lead == 0xED) Hi = 0x9F;  // no surrogates
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, CodePoint = Lead & 0x07;
    if (Lead == 0xF0) Lo = 0x90;
    if (Lead == 0xF4) Hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return std::nullopt;
  }
  for (int I = 1; I < Length; ++I) {
    // The byte that does not fit is left unread, so it is decoded afresh as a lead: C3 28 gives
    // one error and then "(".
    if (Pos >= Text.size() || Byte(Pos) < Lo || Byte(Pos) > Hi) return std::nullopt;
    CodePoint = (CodePoint << 6) | (Byte(Pos++) & 0x3F);
    Lo = 0x80, Hi = 0xBF;
  }
  return CodePoint;
}

std::u16string Utf8ToUtf16(std::string_view Text) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (size_t Pos = 0; Pos < Text.size();) {
    const char32_t CodePoint = DecodeUtf8(Text, Pos).value_or(Replacement);
    if (CodePoint < 0x10000) {
      Out += static_cast<char16_t>(CodePoint);
    } else {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
      Out += static_cast<char16_t>(0xD800 + ((CodePoint - 0x10000) >> 10));
      Out += static_cast<char16_t>(0xDC00 + ((CodePoint - 0x10000) & 0x3FF));
    }
  }
  return Out;
}

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    char32_t CodePoint = Text[I];
    // A high surrogate without its partner consumes only itself, so the unit after it is still
    // converted.
    if (CodePoint >= 0xD800 && CodePoint <= 0xDBFF && I + 1 < Text.size() &&
        Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF) {
      CodePoint = 0x10000 + ((CodePoint - 0xD800) << 10) + (Text[++I] - 0xDC00);
    } else if (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) {
      CodePoint = Replacement;
    }
    AppendUtf8(Out, CodePoint);
  }
  return Out;
}

bool IsValidUtf8(std::string_view Text) {
  for (size_t Pos = 0; Pos < Text.size();) {
    if (!DecodeUtf8(Text, Pos)) return false;
  }
  return true;
}

bool IsAscii(std::string_view Text) {
  for (const char C : Text) {
    if (static_cast<uint8_t>(C) >= 0x80) return false;
  }
  return true;
}

size_t Utf16PrefixLength(std::u16string_view Text, size_t Limit) {
  // Beyond this line Limit is less than Text.size(), which keeps the index Limit - 1 in range.
  if (Text.size() <= Limit) return Text.size();
  // A high surrogate at the end would lose its low half.
  const bool SplitsPair = Limit > 0 && Text[Limit - 1] >= 0xD800 && Text[Limit - 1] <= 0xDBFF;
  return SplitsPair ? Limit - 1 : Limit;
}
