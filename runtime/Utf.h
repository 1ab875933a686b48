#pragma once

#include <string>
#include <string_view>

// Texts are UTF-8 inside the program and UTF-16 where Windows wants them.
// Conversions never fail: each ill-formed sequence (invalid UTF-8, a lone
// surrogate) becomes U+FFFD, as the Unicode standard recommends.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The length of the longest start of text that has at most limit UTF-16
// code units and keeps each surrogate pair whole.
size_t Utf16PrefixLength(std::u16string_view text, size_t limit);

bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);
