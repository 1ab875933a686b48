/*
 * Runs the program's form, and a small form defined here, on the real widget toolkit, with
 * simulated mouse and keyboard input, and reads the results back mostly from the native widgets.
 * One global environment initializes Application before the first test and finalizes it after the
 * last. Each fixture creates its form, shows it and waits for the focus; afterwards it deletes the
 * form and clears the global pointer. What the window system delivers late is awaited with
 * WaitUntil, which handles events meanwhile. Application is shared by all tests of a process, so
 * its termination reaches the later ones.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Exception.h"
#include "NativeInput.h"
#include "TApplication.h"
#include "TClassInfo.h"
#include "TFormatSettings.h"
#include "Utf.h"
#include "qzv417u1.h"

// The program's window and the component layer on the real widget set, seen
// and driven through the native widgets only.

// For failure messages: gtest would print the bytes.
void PrintTo(const TRect& R, std::ostream* Out) {
  *Out << R.Left << "," << R.Top << " " << R.Width << "x" << R.Height;
}

namespace {

class TApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_NO_THROW(Application->Initialize()); }
  void TearDown() override { Application->Finalize(); }
};

// Initializing this variable registers the environment before main runs. GoogleTest owns the
// object from then on, so nothing here deletes it.
testing::Environment* const ApplicationEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

// The window system answers some requests (mapping, activation, focus) in
// its own time; the events that carry the answer are handled meanwhile.
bool WaitUntil(const std::function<bool()>& Condition) {
  // After about five seconds the result is false instead of a failure, so each caller decides
  // whether that is fatal. The steady clock does not jump when the system time is changed.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    // Events come before the condition, so even a condition that already holds is looked at only
    // after one round of them. A deadline that passes during the sleep still leaves one last look.
    NativeInput::ProcessEvents();
    if (Condition()) return true;
    if (std::chrono::steady_clock::now() > Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The place and size as the component layer has them, to compare with what the native widget
// reports.
TRect LayerBounds(const TControl& Control) {
  return {Control.Left(), Control.Top(), Control.Width(), Control.Height()};
}

// Put together at each call from the current separator, so that the tests also hold under a locale
// that writes 26,565051177078.
std::string Answer() { return "26" + DefaultFormatSettings.DecimalSeparator + "565051177078"; }

// Each fixture's first check: a case that terminates the application leaves
// its process to no other case.
constexpr const char* TerminatedBefore =
    "an earlier case terminated the application: name it in window_tests_own_process "
    "(tests/CMakeLists.txt) so that it runs in a process of its own";

// The program's window, opened as the program opens it, for each test.
class ProgramWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Application->Terminated()) << TerminatedBefore;
    // This switch is global, so TearDown has to turn it off again for the tests with other forms.
    RequireDerivedFormResource = true;
    Application->CreateForm(QZV417f1);
    W = QZV417f1;
    W->Show();
    // Showing a window does not yet give it the focus. The wait is fatal because the key tests
    // start from a focused control.
    ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) != nullptr; }))
        << "the window did not take the focus";
  }
  void TearDown() override {
    delete QZV417f1;
    // TearDown runs even when SetUp stopped early. With the pointer cleared, such a run does not
    // delete the previous test's form a second time.
    QZV417f1 = nullptr;
    RequireDerivedFormResource = false;
  }

  // A missing name and a component that is no control both end in a null pointer here. The
  // exception then fails the one test with the name in its message, where a null reference could
  // bring down the whole process.
  TControl& Control(const std::string& Name) {
    auto* Found = dynamic_cast<TControl*>(W->FindComponent(Name));
    if (Found == nullptr) throw std::logic_error("no control " + Name);
    return *Found;
  }

  TQZV417f1* W = nullptr;
};

TEST_F(ProgramWindow, OpensWithItsCaptionPlaceAndTexts) {
  EXPECT_EQ(NativeInput::NativeCaption(*W), "QZV417, vers 07 Oct 17");
  EXPECT_EQ(Application->Title(), "QZV417");
  // Awaited, because a window manager can still move a frame after the window has appeared. For a
  // form these bounds join the frame's position with the size of the client area.
  EXPECT_TRUE(WaitUntil([&] {
    return NativeInput::NativeBounds(*W) == TRect{567, 285, 265, 140};
  })) << "the frame is not at 567,285 with a client area of 265 x 140";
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
    // Without these two checks, a label with no size at all in both the layer and the widget would
    // pass the comparison.
    EXPECT_GT(Native.Width, 0) << Label->Name();
    EXPECT_GT(Native.Height, 0) << Label->Name();
  }
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAnsText).Left, 8);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAnsText).Top, 112);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns).Left, 80);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns).Top, 112);
}

TEST_F(ProgramWindow, CannotBeSizedSmallerThanItsControlsNeed) {
  // The answer is wider than the dashes, so the label needs its full room only after this press; a
  // minimum read earlier would not show whether the answer fits.
  NativeInput::Click(*W->buDoIt);
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }));
  const TSize Min = NativeInput::MinClientSize(*W);
  for (TControl* C : {static_cast<TControl*>(W->buQuit), static_cast<TControl*>(W->buDoIt),
                      static_cast<TControl*>(W->Edit6), static_cast<TControl*>(W->laAns)}) {
    const TRect R = NativeInput::NativeBounds(*C);
    EXPECT_GE(Min.Width, R.Left + R.Width) << C->Name() << " would be cut";
    EXPECT_GE(Min.Height, R.Top + R.Height) << C->Name() << " would be cut";
  }
  // The form opens with a client area of 265 x 140, so a larger minimum would contradict its own
  // definition.
  EXPECT_LE(Min.Width, 265);
  EXPECT_LE(Min.Height, 140);
}

TEST_F(ProgramWindow, DoItShowsTheAnswerAndPressingAgainKeepsIt) {
  const int32_t DashesWidth = NativeInput::NativeBounds(*W->laAns).Width;
  NativeInput::Click(*W->buDoIt);
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }))
      << NativeInput::DisplayedText(*W->laAns);
  EXPECT_GT(NativeInput::NativeBounds(*W->laAns).Width, DashesWidth);
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns), LayerBounds(*W->laAns));
  NativeInput::Click(*W->buDoIt);
  // The second press leads to the same text, so there is no change to wait for. Pending events are
  // handled once and the text is compared again.
  NativeInput::ProcessEvents();
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), Answer());
  EXPECT_TRUE(W->Visible());
}

TEST_F(ProgramWindow, TenThousandDoItPressesInARowEachGiveTheSameAnswer) {
  int Presses = 0;
  const TNotifyEvent DoIt = W->buDoIt->OnClick();
  // The form's own handler is kept and called from the new one, so the presses are counted while
  // the real work still runs.
  W->buDoIt->SetOnClick([&](TObject* Sender) {
    ++Presses;
    DoIt(Sender);
  });
  NativeInput::Click(*W->buDoIt);
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }));
  // Taken after the first press, which turns the dashes into the wider answer. From then on the
  // label must not move or grow.
  const TRect Label = NativeInput::NativeBounds(*W->laAns);
  // An empty text means that no error message came up during all these presses.
  const std::string Message = NativeInput::DismissErrorMessageDuring([&] {
    // Starts at 1 because one press is already done: 1 + 9,999 makes 10,000.
    for (int I = 1; I < 10000; ++I) NativeInput::Click(*W->buDoIt);
  });
  EXPECT_EQ(Message, "");
  EXPECT_TRUE(WaitUntil([&] { return Presses == 10000; })) << Presses << " presses arrived";
  EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), Answer());
  EXPECT_EQ(NativeInput::NativeBounds(*W->laAns), Label);
  EXPECT_EQ(NativeInput::DisplayedText(*W->Edit1), "70");
  EXPECT_TRUE(W->Visible());
}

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

// The same answer is expected for every text and for empty fields, so the handler's result must
// not depend on what the edits hold.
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
    // A field that silently dropped the bad bytes would also read 12345 in the end, so at least
    // one replacement has to be there before they are taken out.
    ASSERT_NE(Read.find(Replacement), std::string::npos) << Read;
    // Each round erases one replacement and so shortens Read, which ends the loop. Only the digits
    // between the bad bytes remain, however many replacements the toolkit put in.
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
  // One of the three ways applies in each case. It runs inside this call so that an error message
  // would be caught and closed instead of holding up the test.
  const std::string Message = NativeInput::DismissErrorMessageDuring([&] {
    if (Way == "Typed") NativeInput::ReplaceText(*W->Edit1, Case.Text);
    if (Way == "Set") W->Edit1->SetText(Case.Text);
    if (Way == "Pasted") NativeInput::Paste(*W->Edit1, Case.Text);
  });
  EXPECT_EQ(Message, "");
  const std::string Held = W->Edit1->Text();
  EXPECT_EQ(Held.size(), Case.Held.size());
  // The comparison is made outside EXPECT_EQ to keep two texts of up to 65,532 bytes out of the
  // failure message. The sizes above tell whether the length is at fault.
  EXPECT_TRUE(Held == Case.Held) << "Edit1 holds something else";
  // The window must still react after the long text, and in the last check the field beside it
  // must be untouched.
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

// The limit is 32,767 UTF-16 code units, not bytes: 16,383 emoji are 32,766 units but 65,532 bytes
// of UTF-8. PastedAtTheLimit shows that a text of exactly the limit is kept whole.
INSTANTIATE_TEST_SUITE_P(
    Limit, LongTexts,
    testing::Values(
        TLongText{"TypedMebibyte", "Typed", std::string(1 << 20, 'x'), std::string(32767, 'x')},
        TLongText{"SetMebibyte", "Set", std::string(1 << 20, 'x'), std::string(32767, 'x')},
        TLongText{"PastedMillion", "Pasted", std::string(1000000, '7'), std::string(32767, '7')},
        TLongText{"PastedAtTheLimit", "Pasted", std::string(32767, '7'),
                  std::string(32767, '7')},
        // 16,383 pairs fill 32,766 units; half of the next one would not do.
        TLongText{"SetPairs", "Set", Repeated(Emoji, 20000), Repeated(Emoji, 16383)}),
    [](const testing::TestParamInfo<TLongText>& Info) { return std::string(Info.param.Name); });

TEST_F(ProgramWindow, TabGoesQuitEditsDoItAndBackSkippingTheLabels) {
  EXPECT_EQ(NativeInput::FocusedControl(*W), W->buQuit);
  // The focus starts on buQuit, so the list begins with the control after it and ends with buQuit
  // itself: eight presses make the full round, and a label that took the focus would break it.
  const std::vector<TControl*> Order{W->Edit1, W->Edit2, W->Edit3,  W->Edit4,
                                     W->Edit5, W->Edit6, W->buDoIt, W->buQuit};
  for (TControl* Next : Order) {
    NativeInput::PressKey(*W, "Tab");
    // Each step is awaited before the next key, so a failure names the control at which the order
    // went wrong.
    EXPECT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == Next; }))
        << "Tab did not move to " << Next->Name();
  }
}

TEST_F(ProgramWindow, SpaceOnTheFocusedDoItShowsTheAnswer) {
  // Seven presses lead from buQuit over the six edits to buDoIt.
  for (int I = 0; I < 7; ++I) NativeInput::PressKey(*W, "Tab");
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == W->buDoIt; }));
  NativeInput::PressKey(*W, "Space");
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*W->laAns) == Answer(); }))
      << NativeInput::DisplayedText(*W->laAns);
}

TEST_F(ProgramWindow, FocusComesBackWhenTheWindowIsActivatedAgain) {
  // Edit3 is not where the focus starts, so a window that only went back to its first control
  // would fail here.
  for (int I = 0; I < 3; ++I) NativeInput::PressKey(*W, "Tab");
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

void PrintTo(const TEnterPress& Case, std::ostream* Out) { *Out << Case.Name; }

class EnterKeys : public ProgramWindow, public testing::WithParamInterface<TEnterPress> {
 protected:
  // Each button's presses counted; DoIt's still shows the answer, Quit's
  // no longer terminates.
  void SetUp() override {
    ProgramWindow::SetUp();
    // A fatal failure in the base SetUp ends only that function, not this one. Without this line
    // the code below could use W while it is still null.
    if (HasFatalFailure()) return;
    const TNotifyEvent DoIt = W->buDoIt->OnClick();
    // The old handler is captured by value, because the local variable is gone by the time the
    // button is pressed.
    W->buDoIt->SetOnClick([this, DoIt](TObject* Sender) {
      ++Presses[W->buDoIt];
      DoIt(Sender);
    });
    // Replaced and not wrapped: the form's own handler would terminate the application and so fail
    // every later test in this process.
    W->buQuit->SetOnClick([this](TObject*) { ++Presses[W->buQuit]; });
  }
  // Reading with [] adds a missing button with a count of zero, so one that was never pressed
  // needs no entry beforehand.
  std::map<TControl*, int> Presses;
};

TEST_P(EnterKeys, PressTheFocusedButtonOnce) {
  const TEnterPress& Case = GetParam();
  TControl& Button = Control(Case.Button);
  const std::string FocusBy = Case.FocusBy;
  if (FocusBy == "Tab") {
    // Around to the button, from Quit where the focus starts.
    const int Tabs = &Button == W->buDoIt ? 7 : 8;
    // For buQuit the eight presses are a full round: it has lost the focus and got it back, unlike
    // in the cases that press the key at the start.
    for (int I = 0; I < Tabs; ++I) NativeInput::PressKey(*W, "Tab");
  } else if (FocusBy == "Click") {
    // Moves the focus to Edit1 first. Otherwise buQuit would have it already and the click would
    // prove nothing.
    NativeInput::PressKey(*W, "Tab");
    NativeInput::Click(Button);
  }
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) == &Button; }));
  // In the cases with a click the button has been pressed once by now, so the key is measured
  // against this count and not against zero.
  const int Before = Presses[&Button];
  NativeInput::PressKey(*W, Case.Key);
  EXPECT_TRUE(WaitUntil([&] { return Presses[&Button] == Before + 1; }))
      << Case.Key << " did not press " << Button.Name();
  // The wait ends at the first press. One more round of events gives a second press from the same
  // key the chance to show up before the exact count is checked.
  NativeInput::ProcessEvents();
  EXPECT_EQ(Presses[&Button], Before + 1);
  TControl* Other = &Button == W->buDoIt ? static_cast<TControl*>(W->buQuit) : W->buDoIt;
  EXPECT_EQ(Presses[Other], 0) << Other->Name() << " was pressed";
  if (&Button == W->buDoIt) {
    EXPECT_EQ(NativeInput::DisplayedText(*W->laAns), Answer());
  }
  EXPECT_EQ(NativeInput::FocusedControl(*W), &Button);
}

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
    // A key that does nothing leaves no change to wait for, so one round of events is handled
    // before the focus is checked.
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
  // The key goes to the form while no click is made on the button, so the count can rise only if
  // the shortcut leads to the button's OnClick.
  NativeInput::PressKey(*W, "q", true);
  EXPECT_TRUE(WaitUntil([] { return Application->Terminated(); }));
  // An application that quit by some other route would leave this at 0; a shortcut that fires
  // twice would make it 2.
  EXPECT_EQ(QuitPresses, 1);
}

// The component layer's own behaviour in a real window.
class TWindowTestForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
  const TPublishedTable& Published() const override {
    // Static, since the caller gets a reference to the table and keeps it beyond this call.
    static constexpr TPublishedField Fields[] = {
        PUBLISHED_FIELD(TWindowTestForm, edText),
        PUBLISHED_FIELD(TWindowTestForm, buFail),
        PUBLISHED_FIELD(TWindowTestForm, buCount),
        PUBLISHED_FIELD(TWindowTestForm, laText),
    };
    static constexpr TPublishedMethod Methods[] = {
        PUBLISHED_METHOD(TWindowTestForm, buFailClick),
        PUBLISHED_METHOD(TWindowTestForm, buCountClick),
    };
    static constexpr TPublishedTable Table{Fields, Methods};
    return Table;
  }

  TEdit* edText = nullptr;
  TButton* buFail = nullptr;
  TButton* buCount = nullptr;
  TLabel* laText = nullptr;

  // Markup and ampersands, which a message must show as they are.
  static constexpr const char* FailText = "<b>Not bold</b> & <i>not</i> &amp; a link";
  void buFailClick(TObject*) { throw EInvalidOperation(FailText); }
  // The label shows the count, so a test can see through the native widget how often the handler
  // ran.
  void buCountClick(TObject*) { laText->SetCaption(std::to_string(++Count)); }
  int Count = 0;
};

DEFINE_CLASS_INFO(TWindowTestForm, TForm);

TWindowTestForm* WindowTestForm = nullptr;

class LayerWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Application->Terminated()) << TerminatedBefore;
    Application->CreateForm(WindowTestForm);
    F = WindowTestForm;
    F->Show();
    // The same fatal wait as for the program's window: keys pressed before a control has the focus
    // could be lost.
    ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*F) != nullptr; }));
  }
  void TearDown() override {
    delete WindowTestForm;
    WindowTestForm = nullptr;
  }
  TWindowTestForm* F = nullptr;
};

TEST_F(LayerWindow, AnExceptionFromAHandlerIsShownAndTheWindowGoesOn) {
  // The default treatment of an exception is under test, so no handler may be installed.
  ASSERT_FALSE(Application->OnException);
  const TRect Before = NativeInput::NativeBounds(*F);
  EXPECT_EQ(NativeInput::DismissErrorMessageDuring([&] { NativeInput::Click(*F->buFail); }),
            TWindowTestForm::FailText);
  EXPECT_TRUE(F->Visible());
  // The error must leave the window as it was: still visible, at the same place and with the same
  // size.
  EXPECT_EQ(NativeInput::NativeBounds(*F), Before);
  NativeInput::Click(*F->buCount);
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*F->laText) == "1"; }));
  // And again: the handling is not used up by the first error.
  EXPECT_EQ(NativeInput::DismissErrorMessageDuring([&] { NativeInput::Click(*F->buFail); }),
            TWindowTestForm::FailText);
  // Only the one press of buCount has counted; the two failing presses did not reach its handler.
  EXPECT_EQ(F->Count, 1);
}

// A definition puts controls only in a form, but code may put one in any
// TWinControl: a button's click reaches it whatever window it is in.
TEST_F(LayerWindow, AButtonInsideAnotherButtonIsClicked) {
  auto* Inner = new TButton(F);
  Inner->SetBounds(4, 4, 40, 16);
  int Clicks = 0;
  Inner->SetOnClick([&](TObject*) { ++Clicks; });
  // The parent is a button and not the form, which is the unusual nesting under test.
  Inner->SetParent(F->buCount);
  NativeInput::Click(*Inner);
  EXPECT_TRUE(WaitUntil([&] { return Clicks == 1; }));
  // The click must stop at the inner button. If it went on to buCount, that handler would raise
  // the count.
  EXPECT_EQ(F->Count, 0);
}

TEST_F(LayerWindow, FocusFollowsTheTabOrderNotTheOrderOfCreation) {
  // The focus starts on buCount and goes to buFail and then edText, although the class lists
  // edText first and buCount third.
  EXPECT_EQ(NativeInput::FocusedControl(*F), F->buCount);
  for (TControl* Next : std::vector<TControl*>{F->buFail, F->edText, F->buCount}) {
    NativeInput::PressKey(*F, "Tab");
    EXPECT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*F) == Next; }))
        << "Tab did not move to " << Next->Name();
  }
}

TEST_F(LayerWindow, ALabelSizesItselfToItsTextAndShowsItAsItIs) {
  // Sets the caption, checks that the text is shown unchanged and that the label has kept its
  // place at 8,48, then returns the native bounds so that the sizes of two texts can be compared.
  const auto Size = [&](const std::string& Text) {
    F->laText->SetCaption(Text);
    // The native widget may take its new size only while events are handled, so the bounds are
    // read after that.
    NativeInput::ProcessEvents();
    EXPECT_EQ(NativeInput::DisplayedText(*F->laText), Text);
    const TRect Native = NativeInput::NativeBounds(*F->laText);
    EXPECT_EQ(Native, LayerBounds(*F->laText)) << Text;
    EXPECT_EQ(Native.Left, 8);
    EXPECT_EQ(Native.Top, 48);
    return Native;
  };
  const TRect Short = Size("Answer is: ");
  EXPECT_GT(Short.Height, 0);
  EXPECT_GT(Size("Answer is: 26.565051177078").Width, Short.Width);
  EXPECT_GT(Size("ab ").Width, Size("ab").Width) << "a trailing blank takes room";
  EXPECT_GT(Size("one\ntwo").Height, Size("one").Height);
  // The text has no line break, so the tags must not make the label any taller than the plain
  // text.
  EXPECT_EQ(Size("<b>bold</b>").Height, Short.Height);
  // The returned size is not needed here: the check inside Size is the point, as a label that
  // treated & as a shortcut mark would show a different text.
  Size("&Quit && more &");
}

// Has class information but publishes nothing, and stands for a form whose definition cannot be
// found.
class TUndefinedWindowForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
};

DEFINE_CLASS_INFO(TUndefinedWindowForm, TForm);

TEST(CreateForm, WithoutADefinitionOfItsClassFailsAndLeavesNothingBehind) {
  // A main form left by an earlier test would make the check for null at the end say nothing about
  // this call.
  ASSERT_EQ(Application->MainForm(), nullptr);
  // Counted before the attempt, because a half-built form that stayed with the application would
  // show up only as one component too many.
  const size_t Forms = Application->ComponentCount();
  RequireDerivedFormResource = true;
  TUndefinedWindowForm* Reference = nullptr;
  try {
    Application->CreateForm(Reference);
    // Reached only when no exception was thrown, which is the failure here.
    ADD_FAILURE() << "CreateForm succeeded";
  } catch (const EResNotFound& E) {
    // The message has to name the class, so that one can tell from it which form lacks its
    // definition.
    EXPECT_NE(std::string(E.what()).find("TUndefinedWindowForm"), std::string::npos) << E.what();
  }
  RequireDerivedFormResource = false;
  // The reference must not be left pointing to a form that was never completed.
  EXPECT_EQ(Reference, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), Forms);
}

}  // namespace
