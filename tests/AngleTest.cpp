/*
 * Pins rAngleFromCoords to a single answer, whatever points it gets. The parameterised test
 * compares the result's bits over a table of coordinates that includes the 32-bit extremes and
 * coincident points. The two single tests check that a repeated call agrees with the first and how
 * FloatToStr writes the angle with a point and with a comma.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "FloatToStr.h"
#include "qzv417u1.h"

namespace {

constexpr int32_t Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Max = std::numeric_limits<int32_t>::max();

// One row: three points as X, Y pairs, in the argument order of rAngleFromCoords. Name becomes the
// end of the test's name, so it must be unique.
struct TCoords {
  const char* Name;
  int32_t X0, Y0, X1, Y1, X2, Y2;
};

class AngleTest : public testing::TestWithParam<TCoords> {};

// Bit for bit: the nearest double to arctan(1/2) in degrees.
TEST_P(AngleTest, IsArctanOfOneHalfInDegreesWhateverThePoints) {
  const TCoords& C = GetParam();
  const double rAns = TQZV417f1::rAngleFromCoords(C.X0, C.Y0, C.X1, C.Y1, C.X2, C.Y2);
  // Comparing bits accepts exactly one double; a result off by one unit in the last place fails.
  EXPECT_EQ(std::bit_cast<uint64_t>(rAns), std::bit_cast<uint64_t>(26.56505117707799));
}

INSTANTIATE_TEST_SUITE_P(Coordinates, AngleTest,
                         testing::Values(TCoords{"AllZero", 0, 0, 0, 0, 0, 0},
                                         TCoords{"Negative", -1, -2, -3, -4, -5, -6},
                                         TCoords{"TheFieldsAtStart", 70, 30, 10, 20, 40, 50},
                                         TCoords{"AllMin", Min, Min, Min, Min, Min, Min},
                                         TCoords{"AllMax", Max, Max, Max, Max, Max, Max},
                                         TCoords{"MinAndMax", Min, Max, Min, Max, Min, Max},
                                         TCoords{"MaxZeroMin", Max, 0, Min, 0, Max, Min},
                                         TCoords{"OnePointThrice", 1, 1, 1, 1, 1, 1}),
                         [](const testing::TestParamInfo<TCoords>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(Angle, SuccessiveCallsAreIdentical) {
  const double First = TQZV417f1::rAngleFromCoords(1, 2, 3, 4, 5, 6);
  const double Second = TQZV417f1::rAngleFromCoords(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(std::bit_cast<uint64_t>(First), std::bit_cast<uint64_t>(Second));
}

// Rounded to 15 digits the angle is 26.5650511770780; the final zero is dropped, which leaves 14
// digits to see.
TEST(Angle, AnswerTextHas15SignificantDigits) {
  TFormatSettings Settings;
  Settings.DecimalSeparator = ".";
  EXPECT_EQ(FloatToStr(TQZV417f1::rAngleFromCoords(0, 0, 0, 0, 0, 0), Settings), "26.565051177078");
  Settings.DecimalSeparator = ",";
  EXPECT_EQ(FloatToStr(TQZV417f1::rAngleFromCoords(0, 0, 0, 0, 0, 0), Settings), "26,565051177078");
}

}  // namespace
