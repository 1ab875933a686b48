#pragma once

#include <optional>
#include <string>
#include <string_view>

// Texts are UTF-8 inside the program and UTF-16 where Windows wants them.
// Conversions never fail: each ill-formed sequence (invalid UTF-8, a lone
// surrogate) becomes U+FFFD, as the Unicode standard recommends.
std::u16string Utf8ToUtf16(std::string_view Text);
std::string Utf16ToUtf8(std::u16string_view Text);

// The length of the longest start of Text that has at most Limit UTF-16
// code units and keeps each surrogate pair whole.
size_t Utf16PrefixLength(std::u16string_view Text, size_t Limit);

bool IsValidUtf8(std::string_view Text);
bool IsAscii(std::string_view Text);

// The code point that starts at Text[Pos], which must exist; Pos moves past
// it. Empty for an ill-formed sequence, which Pos then skips as one error
// (its maximal subpart: Unicode 15, section 3.9, "U+FFFD Substitution of
// Maximal Subparts", which is what browsers and Windows do too).
std::optional<char32_t> DecodeUtf8(std::string_view Text, size_t& Pos);
