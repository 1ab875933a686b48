/*
 * Checks the opened window's texts, placement and minimum size, then what pressing buDoIt does to
 * laAns. Expected values are mostly compared with what NativeInput reads from the native widgets,
 * and LayerBounds adds the component layer's own view where the two must agree. Effects that
 * arrive in their own time are awaited with WaitUntil; where later checks build on them, the wait
 * is an ASSERT that ends the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "NativeInput.h"
#include "ProgramWindow.h"

// The program's window as it opens, and DoIt.

namespace {

TEST_F(ProgramWindow, OpensWithItsCaptionPlaceAndTexts) {
  EXPECT_EQ(NativeInput::NativeCaption(*W), "QZV417, vers 07 Oct 17");
  EXPECT_EQ(Application->Title(), "QZV417");
  // Reads the bounds afresh on each call, since the frame may reach its place only after the
  // window is shown.
  const auto Placed = [&] { return NativeInput::NativeBounds(*W) == TRect{567, 285, 265, 140}; };
  EXPECT_TRUE(WaitUntil(Placed)) << "the frame is not at 567,285 with a client area of 265 x 140";
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAnsText), "Answer is: ");
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), "----");
  const std::vector<std::pair<std::string, std::string>> Edits{{"Edit1", "70"}, {"Edit2", "30"},
                                                               {"Edit3", "10"}, {"Edit4", "20"},
                                                               {"Edit5", "40"}, {"Edit6", "50"}};
  for (const auto& [Name, Text] : Edits) {
    EXPECT_EQ(NativeInput::DisplayedText(Control(Name)), Text) << Name;
  }
}

TEST_F(ProgramWindow, PlacesEachControlWhereTheDefinitionSays) {
  const std::vector<std::pair<std::string, TRect>> Places{
      {"buQuit", {160, 64, 75, 25}}, {"Edit1", {8, 8, 48, 23}},    {"Edit2", {72, 8, 48, 23}},
      {"Edit3", {8, 45, 48, 23}},    {"Edit4", {72, 45, 48, 23}},  {"Edit5", {8, 82, 48, 23}},
      {"Edit6", {72, 82, 48, 23}},   {"buDoIt", {160, 24, 75, 25}}};
  for (const auto& [Name, Place] : Places) {
    EXPECT_EQ(NativeInput::NativeBounds(Control(Name)), Place) << Name;
  }
  // The labels keep their place and size themselves to their text.
  for (TLabel* Label : {W->laAnsText, W->laAns}) {
    const TRect Native = NativeInput::NativeBounds(*Label);
    EXPECT_EQ(Native, LayerBounds(*Label)) << Label->Name();
    EXPECT_GT(Native.Width, 0) << Label->Name();
    EXPECT_GT(Native.Height, 0) << Label->Name();
  }
  // Only the labels' positions are fixed numbers; their sizes follow the font.
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAnsText).Left, 8);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAnsText).Top, 112);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns).Left, 80);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns).Top, 112);
}

TEST_F(ProgramWindow, CannotBeSizedSmallerThanItsControlsNeed) {
  NativeInput::Click(*W->buDoIt);
  // laAns grows with its text, so the minimum is measured with the answer in it, not the shorter
  // dashes.
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }));
  const TSize Min = NativeInput::MinClientSize(*W);
  for (TControl* C : {static_cast<TControl*>(W->buQuit), static_cast<TControl*>(W->buDoIt),
                      static_cast<TControl*>(W->Edit6), static_cast<TControl*>(W->laAns)}) {
    const TRect R = NativeInput::NativeBounds(*C);
    // For example, buQuit ends at 160 + 75 = 235 across, and laAns, starting at 112, reaches below
    // Edit6's 82 + 23 = 105.
    EXPECT_GE(Min.Width, R.Left + R.Width) << C->Name() << " would be cut";
    EXPECT_GE(Min.Height, R.Top + R.Height) << C->Name() << " would be cut";
  }
  // A minimum above the opening client size would force the window to open larger than defined.
  EXPECT_LE(Min.Width, 265);
  EXPECT_LE(Min.Height, 140);
}

TEST_F(ProgramWindow, DoItShowsTheAnswerAndPressingAgainKeepsIt) {
  // Taken before the click, because the label resizes itself once the answer is in.
  const int32_t DashesWidth = NativeInput::NativeBounds(*W->laAns).Width;
  NativeInput::Click(*W->buDoIt);
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }))
      << NativeInput::DisplayedText(*W->laAns);
  EXPECT_GT(NativeInput::NativeBounds(*W->laAns).Width, DashesWidth);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns), LayerBounds(*W->laAns));
  NativeInput::Click(*W->buDoIt);
  // The second press should change nothing, so there is no new text to wait for; pending events
  // are handled instead.
  NativeInput::ProcessEvents();
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), Answer());
  EXPECT_TRUE(W->Visible());
}

TEST_F(ProgramWindow, TenThousandDoItPressesInARowEachGiveTheSameAnswer) {
  int Presses = 0;
  // The counting handler calls the one it replaces, so each press still does its work. It holds
  // Presses and DoIt by reference, and both end with the test body.
  const TNotifyEvent DoIt = W->buDoIt->OnClick();
  W->buDoIt->SetOnClick([&](TObject* Sender) {
    ++Presses;
    DoIt(Sender);
  });
  NativeInput::Click(*W->buDoIt);
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }));
  // The reference for the bounds after the run: repeated presses must neither move nor grow the
  // label.
  const TRect Label = NativeInput::NativeBounds(*W->laAns);
  const std::string Message = NativeInput::DismissErrorMessageDuring([&] {
    // Starts at 1 because the click above was the first press: 1 + 9,999 = 10,000.
    for (int I = 1; I < 10000; ++I) NativeInput::Click(*W->buDoIt);
  });
  EXPECT_EQ(Message, "");
  EXPECT_TRUE(WaitUntil([&] { return Presses == 10000; })) << Presses << " presses arrived";
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), Answer());
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns), Label);
  EXPECT_EQ(NativeInput::DisplayedText(*W->Edit1), "70");
  EXPECT_TRUE(W->Visible());
}

}  // namespace
