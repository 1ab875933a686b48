/*
 * Tests the conversion between UTF-8 and UTF-16, the cutting of UTF-16 text at a limit, and the
 * check for valid UTF-8. The conversions do not fail on ill-formed input: the bad part becomes
 * U+FFFD and the text around it is kept. The number of replacements is part of what is expected,
 * so the cases also fix how far the decoder moves on after an error.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "Utf.h"

namespace {

struct TCase {
  const char* Name;
  std::string Utf8;
  std::u16string Utf16;
  friend void PrintTo(const TCase& C, std::ostream* Os) { *Os << C.Name; }
};

class Utf8ToUtf16Test : public testing::TestWithParam<TCase> {};

TEST_P(Utf8ToUtf16Test, Converts) { EXPECT_EQ(Utf8ToUtf16(GetParam().Utf8), GetParam().Utf16); }

// A sequence that began well and was cut off counts as one error, so E2 82 gives one U+FFFD. Bytes
// that can belong to no valid sequence count one by one: C0 AF gives two, ED A0 80 three, because
// A0 may not follow ED, and F4 90 80 80 four. The case with a zero passes its length, since a
// plain literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToUtf16Test,
    testing::Values(TCase{"Empty", "", u""}, TCase{"Ascii", "&Quit", u"&Quit"},
                    TCase{"TwoBytes",
                          "Gr\xC3\xBC\xC3\x9F"
                          "e",
                          u"Gr\u00FC\u00DFe"},
                    TCase{"ThreeBytes",
                          "26\xD9\xAB"
                          "5",
                          u"26\u066B5"},
                    TCase{"Supplementary", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    TCase{"LoneContinuation",
                          "a\x80"
                          "b",
                          u"a\uFFFDb"},
                    TCase{"TruncatedAtEnd", "a\xE2\x82", u"a\uFFFD"},
                    TCase{"TruncatedBeforeAscii",
                          "\xE2\x82"
                          "a",
                          u"\uFFFDa"},
                    TCase{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    TCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    TCase{"BeyondUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    TCase{"InvalidLead", "\xFF", u"\uFFFD"},
                    TCase{"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const testing::TestParamInfo<TCase>& Info) { return Info.param.Name; });

// This can hold for valid text only, as a replacement does not tell which bytes it stood for.
TEST(Utf16ToUtf8, RoundTripsValidText) {
  for (const std::string Text : {"", "QZV417",
                                 // One string, split so that the escape \x9F ends before "e".
                                 // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e",
                                 "\xF0\x9F\x98\x80", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}) {
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(Text)), Text);
  }
}

TEST(Utf16ToUtf8, ReplacesLoneSurrogates) {
  // Split because the hexadecimal escape would otherwise take the b as one more digit.
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                        u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}

TEST(Utf16PrefixLength, CutsAtTheLimitButNeverInsideASurrogatePair) {
  struct TCut {
    std::u16string_view Text;
    size_t Limit;
    size_t Length;
  };
  // The letter and the pair make three code units. A limit of 2 would split the pair, so the
  // length falls back to 1, while 3 takes it whole; for the pair alone, a limit of 1 leaves
  // nothing.
  const TCut Cuts[] = {
      {u"", 0, 0},
      {u"abc", 5, 3},
      {u"abc", 3, 3},
      {u"abc", 2, 2},
      {u"abc", 0, 0},
      // U+1F600 is the pair D83D DE00.
      {u"a😀", 2, 1},
      {u"a😀", 3, 3},
      {u"😀", 1, 0},
      // A lone low surrogate is a code unit of its own.
      {u"aÜ00"
       u"b",
       2, 2},
  };
  for (const TCut& Cut : Cuts) {
    EXPECT_EQ(Utf16PrefixLength(Cut.Text, Cut.Limit), Cut.Length)
        << Utf16ToUtf8(Cut.Text) << " to " << Cut.Limit;
  }
}

TEST(IsValidUtf8, TellsValidFromIllFormed) {
  EXPECT_TRUE(IsValidUtf8("Answer is: "));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));  // U+FFFD itself is valid
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xF0\x9F\x98"));
  // Two bytes for a slash, which fits in one: UTF-8 allows only the shortest form.
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
  EXPECT_FALSE(IsValidUtf8("abc\xFF"));
}

}  // namespace
