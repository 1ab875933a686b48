/*
 * Sends key presses to a freshly shown form and polls until the focus, a text or a press count is
 * as expected. The fixture makes and deletes the form around each case, so the focus starts on
 * buQuit and no press carries over. Controls are reached by counting Tabs from there, so a changed
 * tab order changes the counts too. EnterKeys swaps the buttons' click handlers for counting ones,
 * which lets Quit be pressed without ending the application.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "NativeInput.h"
#include "ProgramWindow.h"

// The program's window driven from the keyboard: Tab, focus, the keys that
// press a button.

namespace {

TEST_F(ProgramWindow, TabGoesQuitEditsDoItAndBackSkippingTheLabels) {
  EXPECT_EQ(NativeInput::FocusedControl(*W), W->buQuit);
  const std::vector<TControl*> Order{W->Edit1, W->Edit2, W->Edit3,  W->Edit4,
                                     W->Edit5, W->Edit6, W->buDoIt, W->buQuit};
  for (TControl* Next : Order) {
    NativeInput::PressKey(*W, "Tab");
    EXPECT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == Next; }))
        << "Tab did not move to " << Next->Name();
  }
}

TEST_F(ProgramWindow, SpaceOnTheFocusedDoItShowsTheAnswer) {
  // Six Tabs go through the edits; the seventh lands on buDoIt.
  for (int I = 0; I < 7; ++I) NativeInput::PressKey(*W, "Tab");
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == W->buDoIt; }));
  NativeInput::PressKey(*W, "Space");
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }))
      << NativeInput::DisplayedText(*W->laAns);
}

TEST_F(ProgramWindow, FocusComesBackWhenTheWindowIsActivatedAgain) {
  for (int I = 0; I < 3; ++I) NativeInput::PressKey(*W, "Tab");
  // Edit3 is neither the starting control nor the first edit, so a focus merely reset to a default
  // would be noticed.
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == W->Edit3; }));
  NativeInput::ActivateAnotherWindowAndBack(*W);
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == W->Edit3; }));
  // And the keys go on from there.
  NativeInput::PressKey(*W, "Tab");
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == W->Edit4; }));
}

struct TEnterPress {
  const char* Name;
  const char* Key;
  const char* Button;
  // How the button got the focus: at "Start", by "Tab" or by a "Click".
  const char* FocusBy;
};

// googletest finds this by argument lookup and prints the case's name instead of the struct's
// bytes.
void PrintTo(const TEnterPress& Case, std::ostream* Out) { *Out << Case.Name; }

// SetUp must not call GetParam: InAnEditPressNothing uses this fixture through TEST_F and has no
// parameter.
class EnterKeys : public ProgramWindow, public testing::WithParamInterface<TEnterPress> {
 protected:
  // Each button's presses counted; DoIt's still shows the answer, Quit's
  // no longer terminates.
  void SetUp() override {
    ProgramWindow::SetUp();
    // A fatal failure in the base leaves only that function, and W may then be null.
    if (HasFatalFailure()) return;
    // Copied before SetOnClick replaces it, and kept by value in the lambda, which outlives SetUp.
    const TNotifyEvent DoIt = W->buDoIt->OnClick();
    W->buDoIt->SetOnClick([this, DoIt](TObject* Sender) {
      ++Presses[W->buDoIt];
      DoIt(Sender);
    });
    W->buQuit->SetOnClick([this](TObject*) { ++Presses[W->buQuit]; });
  }
  // operator[] adds a missing button with 0, so one that was never pressed can be read directly.
  std::map<TControl*, int> Presses;
};

TEST_P(EnterKeys, PressTheFocusedButtonOnce) {
  const TEnterPress& Case = GetParam();
  TControl& Button = Control(Case.Button);
  const std::string FocusBy = Case.FocusBy;
  // "Start" matches neither branch and leaves the focus on Quit, so it suits that button only.
  if (FocusBy == "Tab") {
    // Around to the button, from Quit where the focus starts.
    const int Tabs = &Button == W->buDoIt ? 7 : 8;
    for (int I = 0; I < Tabs; ++I) NativeInput::PressKey(*W, "Tab");
  } else if (FocusBy == "Click") {
    // Moves the focus to Edit1 first, so that for Quit it is the click that brings it back.
    NativeInput::PressKey(*W, "Tab");
    NativeInput::Click(Button);
  }
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == &Button; }));
  // A click that gave the focus was itself a press: the key then takes the count from 1 to 2,
  // otherwise from 0 to 1.
  const int Before = Presses[&Button];
  NativeInput::PressKey(*W, Case.Key);
  EXPECT_TRUE(WaitUntil([&] { return Presses[&Button] == Before + 1; }))
      << Case.Key << " did not press " << Button.Name();
  // The wait stops at the first press; handling what is still queued lets a second one show as
  // Before + 2.
  NativeInput::ProcessEvents();
  EXPECT_EQ(Presses[&Button], Before + 1);
  TControl* Other = &Button == W->buDoIt ? static_cast<TControl*>(W->buQuit) : W->buDoIt;
  EXPECT_EQ(Presses[Other], 0) << Other->Name() << " was pressed";
  if (&Button == W->buDoIt) {
    EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), Answer());
  }
  EXPECT_EQ(NativeInput::FocusedControl(*W), &Button);
}

// Each Name becomes part of a test name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, EnterKeys,
    testing::Values(TEnterPress{"ReturnOnQuitAtStart", "Return", "buQuit", "Start"},
                    TEnterPress{"ReturnOnQuitAfterTab", "Return", "buQuit", "Tab"},
                    TEnterPress{"ReturnOnQuitAfterClick", "Return", "buQuit", "Click"},
                    TEnterPress{"ReturnOnDoItAfterTab", "Return", "buDoIt", "Tab"},
                    TEnterPress{"ReturnOnDoItAfterClick", "Return", "buDoIt", "Click"},
                    TEnterPress{"EnterOnQuitAtStart", "KP_Enter", "buQuit", "Start"},
                    TEnterPress{"EnterOnQuitAfterTab", "KP_Enter", "buQuit", "Tab"},
                    TEnterPress{"EnterOnQuitAfterClick", "KP_Enter", "buQuit", "Click"},
                    TEnterPress{"EnterOnDoItAfterTab", "KP_Enter", "buDoIt", "Tab"},
                    TEnterPress{"EnterOnDoItAfterClick", "KP_Enter", "buDoIt", "Click"}),
    [](const testing::TestParamInfo<TEnterPress>& Info) { return std::string(Info.param.Name); });

// No default button: in an edit these keys press nothing and change
// nothing, and the focus stays.
TEST_F(EnterKeys, InAnEditPressNothing) {
  NativeInput::PressKey(*W, "Tab");
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == W->Edit1; }));
  for (const char* Key : {"Return", "KP_Enter", "Escape"}) {
    NativeInput::PressKey(*W, Key);
    // There is no change to wait for, so a wrong reaction gets its chance to appear here.
    NativeInput::ProcessEvents();
    EXPECT_EQ(NativeInput::FocusedControl(*W), W->Edit1) << Key;
  }
  EXPECT_EQ(Presses[W->buDoIt] + Presses[W->buQuit], 0);
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), "----");
  EXPECT_EQ(NativeInput::DisplayedText(*W->Edit1), "70");
  EXPECT_TRUE(W->Visible());
}

// Nothing undoes a termination: this case runs in a process of its own
// (window_tests_own_process in tests/CMakeLists.txt).
TEST_F(ProgramWindow, AltQPressesQuitWhichTerminates) {
  int QuitPresses = 0;
  const TNotifyEvent Quit = W->buQuit->OnClick();
  W->buQuit->SetOnClick([&](TObject* Sender) {
    ++QuitPresses;
    Quit(Sender);
  });
  NativeInput::PressKey(*W, "q", true);
  EXPECT_TRUE(WaitUntil([] { return Application->Terminated(); }));
  EXPECT_EQ(QuitPresses, 1);
}

}  // namespace
