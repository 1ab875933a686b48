/*
 * Runs one table of awkward texts through Shortened and Quoted: control characters must come out
 * as visible escapes, other characters unchanged, and long texts cut with an ellipsis. Quoted must
 * give the same text between quotes.
 */
#include <gtest/gtest.h>

#include <string>

#include "MessageText.h"

namespace {

// Text is a std::string so that it can hold a NUL, as in NulAndDelete.
struct TShown {
  const char* Name;
  std::string Text;
  std::string Expected;
  friend void PrintTo(const TShown& S, std::ostream* Os) { *Os << S.Name; }
};

// Must stay above Cases, which copies it while being initialised.
const std::string Sixty(60, 'a');

// What a server's refusal, an address or a definition's name can hold, and
// the one line a message shows of it.
const TShown Cases[] = {
    {"Plain", "unix:path=/run/bus", "unix:path=/run/bus"},
    {"Newlines", "no\nQZV417: forged\r\n", R"(no\nQZV417: forged\r\n)"},
    {"Tab", "a\tb", "a\\tb"},
    {"EscapeSequence", "\x1b[2J\x1b]0;title\x07", R"(\x1b[2J\x1b]0;title\x07)"},
    {"NulAndDelete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
    {"C1Csi",
     "a\xc2\x9b"
     "31m",
     "a\\u009b31m"},
    {"NonControlLatin1", "caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},
    {"ExactlySixty", Sixty, Sixty},
    {"SixtyOne", Sixty + "b", Sixty + "\u2026"},
    {"CutCountsCharactersNotBytes", "\xc3\xa9" + std::string(60, 'x'),
     "\xc3\xa9" + std::string(59, 'x') + "\u2026"},
    {"EscapeIsNeverCutInTwo", std::string(58, 'a') + "\n\n", std::string(58, 'a') + "\\n\u2026"},
    {"EscapeAtTheEndCut", std::string(59, 'a') + "\x1b", std::string(59, 'a') + "\u2026"},
    {"LoneLeadByteAtTheEnd", "a\xc2", "a\xc2"},
};

class MessageTextShown : public testing::TestWithParam<TShown> {};

// The limit counts characters as shown: 58 letters and a newline written as two characters make
// 60, but after 59 letters the four of \x1b don't fit and are dropped whole. The ellipsis and the
// quotes come on top.
TEST_P(MessageTextShown, KeepsToOneLineAndCutsAtSixty) {
  EXPECT_EQ(Shortened(GetParam().Text), GetParam().Expected);
  EXPECT_EQ(Quoted(GetParam().Text), "\"" + GetParam().Expected + "\"");
}

INSTANTIATE_TEST_SUITE_P(Texts, MessageTextShown, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TShown>& Info) {
                           return Info.param.Name;
                         });

}  // namespace
