#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "NativeInput.h"
#include "ProgramWindow.h"
#include "Utf.h"

// Texts that come into the program's fields, however hostile or long.

namespace {

struct THostileText {
  const char* Name;
  std::string Text;
  // Pasting keeps it as it is (a single-line field may drop line breaks).
  bool Kept;
  // Otherwise, what the field reads with its U+FFFD left out: each toolkit
  // has its own count of them for an ill-formed UTF-8 sequence.
  const char* KeptBesideReplacements = nullptr;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const THostileText& Case, std::ostream* Out) { *Out << Case.Name; }

class HostileEdits : public ProgramWindow, public testing::WithParamInterface<THostileText> {};

TEST_P(HostileEdits, ChangeNothingAndShowNoMessage) {
  // The text in the first field, the others emptied.
  const std::string& Text = GetParam().Text;
  NativeInput::ReplaceText(*W->Edit1, Text);
  for (TEdit* Edit : {W->Edit2, W->Edit3, W->Edit4, W->Edit5, W->Edit6}) {
    NativeInput::ReplaceText(*Edit, "");
  }
  const std::string Message =
      NativeInput::DismissErrorMessageDuring([&] { NativeInput::Click(*W->buDoIt); });
  EXPECT_EQ(Message, "");
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }))
      << NativeInput::DisplayedText(*W->laAns);
  EXPECT_TRUE(W->Visible());
  EXPECT_TRUE(IsValidUtf8(W->Edit1->Text())) << "Edit1 reads back as ill-formed UTF-8";
  if (GetParam().Kept) {
    EXPECT_TRUE(W->Edit1->Text() == Text) << "Edit1 holds something else";
  }
  if (const char* Expected = GetParam().KeptBesideReplacements) {
    std::string Read = W->Edit1->Text();
    const std::string Replacement = "\uFFFD";
    ASSERT_NE(Read.find(Replacement), std::string::npos) << Read;
    for (size_t At; (At = Read.find(Replacement)) != std::string::npos;) {
      Read.erase(At, Replacement.size());
    }
    EXPECT_EQ(Read, Expected);
  }
  EXPECT_EQ(W->Edit6->Text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileEdits,
    testing::Values(
        THostileText{"Emptied", "", true}, THostileText{"Letters", "abc xyz", true},
        THostileText{"TwentyDigits", "12345678901234567890", true},
        THostileText{"NegativeTwentyDigits", "-99999999999999999999", true},
        // Cut at the edit's limit: LongTexts below.
        THostileText{"OneMebibyte", std::string(1 << 20, 'x'), false},
        THostileText{"Emoji", "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
        // U+202E RIGHT-TO-LEFT OVERRIDE before Hebrew letters and digits
        THostileText{"RightToLeft", "\xE2\x80\xAE\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 12", true},
        THostileText{"ControlCharacters", std::string("\x01\x02\x1B[31m\t\r\n\x7F", 11), false},
        // A stray continuation byte, a cut-off sequence, bytes UTF-8 never
        // has, an encoded surrogate, an overlong slash.
        THostileText{"InvalidUtf8",
                     "1\x80"
                     "2\xE2\x82"
                     "3\xFF\xFE"
                     "4\xED\xA0\x80"
                     "5\xC0\xAF",
                     false, "12345"}),
    [](const testing::TestParamInfo<THostileText>& Info) { return std::string(Info.param.Name); });

struct TLongText {
  const char* Name;
  // How the text comes: "Typed", "Set" by the program, or "Pasted" through
  // the clipboard.
  const char* Way;
  std::string Text;
  std::string Held;
};

void PrintTo(const TLongText& Case, std::ostream* Out) { *Out << Case.Name; }

class LongTexts : public ProgramWindow, public testing::WithParamInterface<TLongText> {};

// However long the text, the edit takes no more than its limit, and the
// window answers at once. A hang shows as the test's timeout.
TEST_P(LongTexts, AreCutAtTheEditsLimitAndTheWindowGoesOn) {
  const TLongText& Case = GetParam();
  const std::string Way = Case.Way;
  const std::string Message = NativeInput::DismissErrorMessageDuring([&] {
    if (Way == "Typed") NativeInput::ReplaceText(*W->Edit1, Case.Text);
    if (Way == "Set") W->Edit1->SetText(Case.Text);
    if (Way == "Pasted") NativeInput::Paste(*W->Edit1, Case.Text);
  });
  EXPECT_EQ(Message, "");
  const std::string Held = W->Edit1->Text();
  EXPECT_EQ(Held.size(), Case.Held.size());
  EXPECT_TRUE(Held == Case.Held) << "Edit1 holds something else";
  NativeInput::Click(*W->buDoIt);
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }));
  EXPECT_EQ(NativeInput::DisplayedText(*W->Edit2), "30");
}

std::string Repeated(std::string_view Piece, size_t Times) {
  std::string Text;
  for (size_t I = 0; I < Times; ++I) Text += Piece;
  return Text;
}

// U+1F600, two UTF-16 code units.
constexpr std::string_view Emoji = "\xF0\x9F\x98\x80";

INSTANTIATE_TEST_SUITE_P(
    Limit, LongTexts,
    testing::Values(
        TLongText{"TypedMebibyte", "Typed", std::string(1 << 20, 'x'), std::string(32767, 'x')},
        TLongText{"SetMebibyte", "Set", std::string(1 << 20, 'x'), std::string(32767, 'x')},
        TLongText{"PastedMillion", "Pasted", std::string(1000000, '7'), std::string(32767, '7')},
        TLongText{"PastedAtTheLimit", "Pasted", std::string(32767, '7'), std::string(32767, '7')},
        // 16,383 pairs fill 32,766 units; half of the next one would not do.
        TLongText{"SetPairs", "Set", Repeated(Emoji, 20000), Repeated(Emoji, 16383)}),
    [](const testing::TestParamInfo<TLongText>& Info) { return std::string(Info.param.Name); });

}  // namespace
