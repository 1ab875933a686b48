/*
 * Checks the text FloatToStr gives for a table of values and separators, and that only the format
 * settings decide the separator. The table runs through two tests: once as the process stands and,
 * except on Windows, once under a German LC_NUMERIC, with the same text expected. A last test
 * covers the overload that takes its separator from DefaultFormatSettings.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "FloatToStr.h"

namespace {

// Name becomes the end of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct TCase {
  const char* Name;
  double Value;
  const char* Separator;
  const char* Expected;
};

class FloatToStrTest : public testing::TestWithParam<TCase> {};

TEST_P(FloatToStrTest, FormatsInGeneralFormatWith15Digits) {
  const TCase& C = GetParam();
  TFormatSettings Settings;
  Settings.DecimalSeparator = C.Separator;
  EXPECT_EQ(FloatToStr(C.Value, Settings), C.Expected);
}

#ifndef _WIN32
// Qt sets the process's locale from the environment; the C library's
// number formatting then writes that locale's decimal point. Needs the
// de_DE.UTF-8 locale, which the tests build into LOCPATH (tests/CMakeLists.txt).
TEST_P(FloatToStrTest, IgnoresTheDecimalPointOfTheProcesssLocale) {
  const TCase& C = GetParam();
  TFormatSettings Settings;
  Settings.DecimalSeparator = C.Separator;
  // Asserted, since without the locale the test would pass having tested nothing.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  const std::string Text = FloatToStr(C.Value, Settings);
  // Put back before the comparison, so that a mismatch is reported, and later tests run, in the C
  // locale.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(Text, C.Expected);
}
#endif

// Has 16 significant digits, one more than the text keeps, so its cases test the rounding as well.
constexpr double Angle = 26.56505117707799;
constexpr double Inf = std::numeric_limits<double>::infinity();

// The cases sit on both sides of each switch to an exponent: 123456789012345 fills the 15 digits
// and stays as it is, one digit more gives E15; 0.0001 stays fixed, 0.00001 becomes 1E-5. The
// exponent has no plus sign and no leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    testing::Values(
        // 26.5650511770780 to 15 digits, and the trailing zero dropped.
        TCase{"Angle", Angle, ".", "26.565051177078"},
        TCase{"AngleWithComma", Angle, ",", "26,565051177078"},
        TCase{"AngleWithArabicSeparator", Angle, "\u066B", "26\u066B565051177078"},
        TCase{"NegativeAngle", -Angle, ".", "-26.565051177078"}, TCase{"Zero", 0.0, ".", "0"},
        TCase{"NegativeZero", -0.0, ".", "0"}, TCase{"One", 1.0, ",", "1"},
        TCase{"Half", 0.5, ",", "0,5"}, TCase{"NegativeFraction", -1.25, ".", "-1.25"},
        TCase{"Hundred", 100.0, ".", "100"}, TCase{"SumRoundedTo15Digits", 0.1 + 0.2, ".", "0.3"},
        TCase{"FifteenDigits", 123456789012345.0, ".", "123456789012345"},
        TCase{"SixteenDigits", 1234567890123456.0, ".", "1.23456789012346E15"},
        TCase{"Large", 1e20, ".", "1E20"}, TCase{"LargeWithComma", 1.5e300, ",", "1,5E300"},
        TCase{"SmallFixed", 0.0001, ".", "0.0001"}, TCase{"SmallExponent", 0.00001, ".", "1E-5"},
        TCase{"NegativeSmallWithComma", -2.5e-7, ",", "-2,5E-7"},
        TCase{"SmallestSubnormal", 5e-324, ".", "4.94065645841247E-324"},
        TCase{"Largest", std::numeric_limits<double>::max(), ".", "1.79769313486232E308"},
        // An empty separator would join the digits into a wrong number.
        TCase{"EmptySeparator", Angle, "", "26.565051177078"},
        TCase{"NaN", std::nan(""), ".", "NaN"}, TCase{"Infinity", Inf, ".", "Inf"},
        TCase{"NegativeInfinity", -Inf, ".", "-Inf"}),
    [](const testing::TestParamInfo<TCase>& Info) { return std::string(Info.param.Name); });

TEST(FloatToStrDefault, UsesDefaultFormatSettings) {
  // The settings are global, so they are put back at the end; EXPECT_EQ goes on after a mismatch,
  // so that line is still reached.
  const TFormatSettings Saved = DefaultFormatSettings;
  DefaultFormatSettings.DecimalSeparator = ",";
  EXPECT_EQ(FloatToStr(Angle), "26,565051177078");
  DefaultFormatSettings.DecimalSeparator = ".";
  EXPECT_EQ(FloatToStr(Angle), "26.565051177078");
  DefaultFormatSettings = Saved;
}

}  // namespace
