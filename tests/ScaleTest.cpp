#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TPlacement.h"
#include "TScale.h"

// The arithmetic of the layer's one scale factor, and where a frame goes to
// stay on the screen.

namespace {

struct TScaleCase {
  const char* Name;
  TDisplayMetrics Metrics;
  int32_t PixelsPerInch;
};

// GoogleTest finds this overload by the argument's namespace and prints the name instead of the
// bytes of the struct.
void PrintTo(const TScaleCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ScaleFor : public testing::TestWithParam<TScaleCase> {};

TEST_P(ScaleFor, IsTheLargerOfTheDisplaysAndTheFontsInDesignTerms) {
  EXPECT_EQ(TScale::For(GetParam().Metrics).PixelsPerInch(), GetParam().PixelsPerInch);
}

// A font of 12 px belongs to 96, so each pixel of font height counts for 8. At 192 a font of 21 px
// gives only 168 and the display wins; at 144 a font of 27 px gives 216 and the font wins. A font
// of 11 px at 96 would give 88, but the display keeps the scale at 96.
INSTANTIATE_TEST_SUITE_P(Settings, ScaleFor,
                         testing::Values(TScaleCase{"Segoe9At96", {96, 12, {}}, 96},
                                         TScaleCase{"Tahoma8At96", {96, 11, {}}, 96},
                                         // 9 pt at 144 DPI is 18 px: 1.5, not 1.5 twice.
                                         TScaleCase{"Segoe9At144", {144, 18, {}}, 144},
                                         TScaleCase{"Tahoma8At192", {192, 21, {}}, 192},
                                         // GNOME's DejaVu Sans 11: 14.67 px, 1.22.
                                         TScaleCase{"Font11Pt", {96, 11 * 96 / 72.0, {}}, 117},
                                         TScaleCase{"LargerTextAt96", {96, 18, {}}, 144},
                                         TScaleCase{"LargerTextAt144", {144, 27, {}}, 216}),
                         [](const testing::TestParamInfo<TScaleCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(Scale, RoundsAsMulDivDoes) {
  const TScale OneAndAQuarter(120);
  EXPECT_EQ(OneAndAQuarter.Apply(2), 3);    // 2.5 up
  EXPECT_EQ(OneAndAQuarter.Apply(-2), -3);  // and away from zero below it
  // 265 * 120 / 96 is 331.25 and goes down; 567 * 144 / 96 in the next line is 850.5, a half
  // again, and goes up.
  EXPECT_EQ(OneAndAQuarter.Apply(265), 331);
  EXPECT_EQ(TScale(144).Apply(567), 851);
  EXPECT_EQ(TScale().Apply(567), 567);
}

// A span is measured between its scaled edges, not scaled by its own length. At 144 the span from
// 1 to 2 has its edges at 2 and 3 and is 1 wide; its length rounded alone would be 2 and run over
// the neighbour that starts at 3.
TEST(Scale, SpansOfNeighboursTouchAsInTheDefinition) {
  const TScale S(144);
  // 8..56 and 56..120 touch; scaled, the first ends where the second begins.
  EXPECT_EQ(S.Apply(8) + S.ApplySpan(8, 48), S.Apply(56));
  EXPECT_EQ(S.ApplySpan(24, 25), 38);  // edges 36 and 74
}

// DesignSpan is the inverse of ApplySpan, rounded up. At 144 from 8, 7 device pixels take 5 design
// pixels, with edges at 12 and 20; with 4 the span would end at 18 and hold only 6.
TEST(Scale, ALabelsDesignWidthIsTheLeastThatHoldsItsText) {
  for (const int32_t Ppi : {96, 117, 120, 144, 192, 216}) {
    const TScale S(Ppi);
    for (const int32_t Start : {0, 8, 80, 113}) {
      for (const int32_t Device : {0, 1, 7, 56, 79, 137}) {
        const int32_t Length = S.DesignSpan(Start, Device);
        EXPECT_GE(S.ApplySpan(Start, Length), Device) << Ppi << " " << Start << " " << Device;
        // A length of zero has no shorter one to compare with.
        if (Length > 0) {
          EXPECT_LT(S.ApplySpan(Start, Length - 1), Device);
        }
      }
    }
  }
  EXPECT_EQ(TScale().DesignSpan(8, 56), 56);
}

struct TFitCase {
  const char* Name;
  int32_t PixelsPerInch;
  TSize Room;
  int32_t Fitted;
};

void PrintTo(const TFitCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FittedTo : public testing::TestWithParam<TFitCase> {};

// The program's window, 265 x 140 design pixels, in the room a work area
// leaves inside the frame.
TEST_P(FittedTo, IsTheLargestScaleAtWhichTheWindowFits) {
  const TSize Design{265, 140};
  const TScale Fitted = TScale(GetParam().PixelsPerInch).FittedTo(Design, GetParam().Room);
  EXPECT_EQ(Fitted.PixelsPerInch(), GetParam().Fitted);
}

// The tighter of width and height decides. At 192 the width needs 530 pixels, so a room of 529
// lowers the scale to 191, which needs 527. In SmallScreenLargeFont, 284 needs 783.96, rounded to
// the 784 there are, and 285 would need 787. The scale stops at 96 even if the window is still too
// large, and an empty room leaves it as it was.
INSTANTIATE_TEST_SUITE_P(Rooms, FittedTo,
                         testing::Values(TFitCase{"FitsAsItIs", 216, {1264, 985}, 216},
                                         TFitCase{"FitsExactly", 192, {530, 280}, 192},
                                         TFitCase{"APixelTooNarrow", 240, {529, 400}, 191},
                                         TFitCase{"APixelTooLow", 192, {600, 279}, 191},
                                         // 800 x 600 less a frame at 192 DPI, a 44 px font.
                                         TFitCase{"SmallScreenLargeFont", 352, {784, 561}, 284},
                                         TFitCase{"SmallerThanTheDesign", 192, {200, 100}, 96},
                                         TFitCase{"NeverRaised", 96, {200, 100}, 96},
                                         TFitCase{"NoRoomKnown", 192, {0, 0}, 192}),
                         [](const testing::TestParamInfo<TFitCase>& Info) {
                           return std::string(Info.param.Name);
                         });

struct TPlaceCase {
  const char* Name;
  // Given as left, top, width and height, not as two corners.
  TRect Frame, WorkArea, Kept;
};

void PrintTo(const TPlaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class KeptOnScreenCase : public testing::TestWithParam<TPlaceCase> {};

TEST_P(KeptOnScreenCase, MovesTheFrameJustOntoTheWorkArea) {
  EXPECT_EQ(KeptOnScreen(GetParam().Frame, GetParam().WorkArea), GetParam().Kept);
}

// The size is the same before and after, only the position moves. In OutRight, 567 + 267 is 834,
// past the edge at 800, so the left becomes 800 - 267 = 533. When the frame is larger than the
// work area both edges cannot be met, and the left and top ones win. An empty work area moves
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Frames, KeptOnScreenCase,
    testing::Values(
        TPlaceCase{"Fits", {567, 285, 267, 165}, {0, 0, 1280, 1024}, {567, 285, 267, 165}},
        TPlaceCase{"FitsExactly", {533, 435, 267, 165}, {0, 0, 800, 600}, {533, 435, 267, 165}},
        TPlaceCase{"OutRight", {567, 285, 267, 165}, {0, 0, 800, 600}, {533, 285, 267, 165}},
        TPlaceCase{"OutBelow", {100, 500, 267, 165}, {0, 0, 800, 600}, {100, 435, 267, 165}},
        TPlaceCase{"OutLeftAndAbove", {-50, -10, 267, 165}, {0, 0, 800, 600}, {0, 0, 267, 165}},
        // A taskbar at the top and left: the work area starts below and right of it.
        TPlaceCase{"BesideATaskbar", {0, 0, 267, 165}, {48, 32, 752, 568}, {48, 32, 267, 165}},
        // Wider and taller than the screen: the title bar's start stays on it.
        TPlaceCase{"LargerThanTheScreen", {567, 285, 900, 700}, {0, 0, 800, 600}, {0, 0, 900, 700}},
        TPlaceCase{"NoWorkAreaKnown", {567, 285, 267, 165}, {}, {567, 285, 267, 165}}),
    [](const testing::TestParamInfo<TPlaceCase>& Info) { return std::string(Info.param.Name); });

// Screens as Qt gives them at a device pixel ratio: their first pixel the
// device's, their length rounded from the device's.
struct TLengthCase {
  const char* Name;
  int32_t Origin, Length;
  double Ratio;
  std::vector<int32_t> Meets;
  int32_t Device;
};

void PrintTo(const TLengthCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DeviceLengthCase : public testing::TestWithParam<TLengthCase> {};

TEST_P(DeviceLengthCase, IsTheOneThatRoundsToTheLengthAndMeetsTheNextEdge) {
  const TLengthCase& C = GetParam();
  EXPECT_EQ(DeviceLength(C.Origin, C.Length, C.Ratio, C.Meets), C.Device);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DeviceLengthCase,
    testing::Values(
        // 1280 device pixels at 1.5 are 853.33, given as 853: 1279 or 1280.
        TLengthCase{"RightMonitorEndsWithTheDisplay", 1280, 853, 1.5, {2560}, 1280},
        TLengthCase{"LeftMonitorMeetsTheRightOne", 0, 853, 1.5, {1280, 2560}, 1280},
        TLengthCase{"NothingToMeetTakesTheShorter", 0, 853, 1.5, {}, 1279},
        // Xft/DPI 144 on a 1280x1024 screen: 1024 / 1.5 = 682.67, given as 683.
        TLengthCase{"WholeScreenHeightAtXftDpi144", 0, 683, 1.5, {1024}, 1024},
        TLengthCase{"AWholeRatioIsExact", 1280, 640, 2.0, {}, 1280},
        TLengthCase{"AtOneItIsItself", 0, 1280, 1.0, {1280}, 1280}),
    [](const testing::TestParamInfo<TLengthCase>& Info) { return std::string(Info.param.Name); });

struct TWithinCase {
  const char* Name;
  int32_t Origin, Low, High;
  double Ratio;
  TSpan Within;
};

void PrintTo(const TWithinCase& Case, std::ostream* Out) { *Out << Case.Name; }

class WithinDeviceCase : public testing::TestWithParam<TWithinCase> {};

// Qt's mapping of a window's place and size to device pixels.
int32_t Rounded(double V) { return static_cast<int32_t>(V < 0 ? V - 0.5 : V + 0.5); }

// Every window between the span's ends, whatever its place and size, lies
// on the device pixels Low to High once Qt has rounded it; and the span's
// ends are the ones the expectation names, as far out as that allows.
TEST_P(WithinDeviceCase, HoldsEveryWindowOnTheDevice) {
  const TWithinCase& C = GetParam();
  const TSpan Span = WithinDevice(C.Origin, C.Low, C.High, C.Ratio);
  EXPECT_EQ(Span, C.Within);
  for (int32_t Left = Span.First; Left < Span.Last; ++Left) {
    for (int32_t Width = 1; Left + Width <= Span.Last; Width += 7) {
      const int32_t DeviceLeft = C.Origin + Rounded((Left - C.Origin) * C.Ratio);
      const int32_t DeviceRight = DeviceLeft + Rounded(Width * C.Ratio);
      ASSERT_GE(DeviceLeft, C.Low) << Left << "+" << Width;
      ASSERT_LE(DeviceRight, C.High) << Left << "+" << Width;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WithinDeviceCase,
    testing::Values(
        // 265 at 1.5 is 398 device pixels: it stands against the right
        // edge at 2162, 1868 in Qt's pixels, 2133 less 265.
        TWithinCase{"RightMonitorAtOneAndAHalf", 1280, 1280, 2560, 1.5, {1280, 2133}},
        TWithinCase{"XftDpi144", 0, 0, 1280, 1.5, {0, 853}},
        TWithinCase{"BelowAPanelAtOneAndAHalf", 0, 30, 1024, 1.5, {20, 682}},
        TWithinCase{"OneAndAQuarter", 0, 0, 1280, 1.25, {0, 1023}},
        TWithinCase{"TwiceIsExact", 1280, 1280, 2560, 2.0, {1280, 1920}},
        TWithinCase{"OnceIsItself", 0, 48, 1280, 1.0, {48, 1280}}),
    [](const testing::TestParamInfo<TWithinCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
