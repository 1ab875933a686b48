#include <windows.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Win32Error.h"

namespace {

struct TErrorCase {
  const char* Name;
  DWORD Code;
  // The message, or its start where the rest is the system's own text.
  std::string Expected;
  bool SystemText;
};

// GoogleTest finds it by argument-dependent lookup, which clang does not
// count as a use.
[[maybe_unused]] void PrintTo(const TErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ErrorText : public testing::TestWithParam<TErrorCase> {};

TEST_P(ErrorText, NamesTheCauseOrSaysThereIsNone) {
  const TErrorCase& Case = GetParam();
  SetLastError(Case.Code);
  const std::string Text = LastErrorText("creating a window");
  if (!Case.SystemText) {
    EXPECT_EQ(Text, Case.Expected);
    return;
  }
  ASSERT_EQ(Text.substr(0, Case.Expected.size()), Case.Expected) << Text;
  const std::string Reason = Text.substr(Case.Expected.size());
  EXPECT_FALSE(Reason.empty());
  EXPECT_EQ(Reason.find_first_of("\r\n"), std::string::npos) << Reason;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorText,
    testing::Values(
        // Code 0 is "Success" to FormatMessageW.
        TErrorCase{"None", ERROR_SUCCESS, "creating a window failed; the system gave no reason",
                   false},
        TErrorCase{"AccessDenied", ERROR_ACCESS_DENIED,
                   "creating a window failed (error 5): ", true},
        // An application's own code (bit 29), of which the system has no text.
        TErrorCase{"WithoutText", 0x20000001, "creating a window failed (error 536870913)", false}),
    [](const testing::TestParamInfo<TErrorCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
