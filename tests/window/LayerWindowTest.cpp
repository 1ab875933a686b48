/*
 * Checks the component layer mainly through a small form declared here, with one button that
 * throws and one that counts. LayerWindow creates and shows that form before each case and deletes
 * it afterwards; its control pointers start as null and are set by the time CreateForm returns.
 * The cases click, press keys or set captions, then compare what the native window shows with what
 * the layer holds. The CreateForm test stands outside the fixture because it needs an application
 * with no main form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Exception.h"
#include "NativeInput.h"
#include "ProgramWindow.h"
#include "TClassInfo.h"

// The component layer's own behaviour in a real window.

namespace {

class TWindowTestForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
  const TPublishedTable& Published() const override {
    // Static, because the caller gets a reference to Table that must stay good after the return.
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
  // The exception leaves the handler uncaught, so the layer that called it has to catch it and
  // show its text.
  void buFailClick(TObject*) { throw EInvalidOperation(FailText); }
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
    ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*F) != nullptr; }));
  }
  void TearDown() override {
    // Deleting null does nothing, so this also holds when SetUp stopped before the form was made.
    delete WindowTestForm;
    WindowTestForm = nullptr;
  }
  TWindowTestForm* F = nullptr;
};

TEST_F(LayerWindow, AnExceptionFromAHandlerIsShownAndTheWindowGoesOn) {
  // The message is expected of an application without an OnException handler, so none may be set.
  ASSERT_FALSE(Application->OnException);
  const TRect Before = NativeInput::NativeBounds(*F);
  EXPECT_EQ(NativeInput::DismissErrorMessageDuring([&] { NativeInput::Click(*F->buFail); }),
            TWindowTestForm::FailText);
  EXPECT_TRUE(F->Visible());
  EXPECT_EQ(NativeInput::NativeBounds(*F), Before);
  NativeInput::Click(*F->buCount);
  EXPECT_TRUE(WaitUntil([&] { return NativeInput::DisplayedText(*F->laText) == "1"; }));
  // And again: the handling is not used up by the first error.
  EXPECT_EQ(NativeInput::DismissErrorMessageDuring([&] { NativeInput::Click(*F->buFail); }),
            TWindowTestForm::FailText);
  EXPECT_EQ(F->Count, 1);
}

// A definition puts controls only in a form, but code may put one in any
// TWinControl: a button's click reaches it whatever window it is in.
TEST_F(LayerWindow, AButtonInsideAnotherButtonIsClicked) {
  auto* Inner = new TButton(F);
  Inner->SetBounds(4, 4, 40, 16);
  int Clicks = 0;
  Inner->SetOnClick([&](TObject*) { ++Clicks; });
  Inner->SetParent(F->buCount);
  NativeInput::Click(*Inner);
  EXPECT_TRUE(WaitUntil([&] { return Clicks == 1; }));
  // The click must reach Inner alone, not the button around it as well.
  EXPECT_EQ(F->Count, 0);
}

TEST_F(LayerWindow, FocusFollowsTheTabOrderNotTheOrderOfCreation) {
  // From buCount, three Tabs go to buFail, edText and back, which closes the ring without stopping
  // at laText.
  EXPECT_EQ(NativeInput::FocusedControl(*F), F->buCount);
  for (TControl* Next : std::vector<TControl*>{F->buFail, F->edText, F->buCount}) {
    NativeInput::PressKey(*F, "Tab");
    EXPECT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*F) == Next; }))
        << "Tab did not move to " << Next->Name();
  }
}

TEST_F(LayerWindow, ALabelSizesItselfToItsTextAndShowsItAsItIs) {
  // Returns the native bounds once they match the layer's. Left and Top must stay at 8 and 48, so
  // the label grows to the right and downwards only. The checks are EXPECT because ASSERT needs a
  // function returning void.
  const auto Size = [&](const std::string& Text) {
    F->laText->SetCaption(Text);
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
  EXPECT_EQ(Size("<b>bold</b>").Height, Short.Height);
  // Only the checks inside Size count here: "&&" must stay two characters, and no ampersand may
  // vanish as a shortcut mark.
  Size("&Quit && more &");
}

class TUndefinedWindowForm : public TForm {
 public:
  using TForm::TForm;
  DECLARE_CLASS_INFO()
};

DEFINE_CLASS_INFO(TUndefinedWindowForm, TForm);

TEST(CreateForm, WithoutADefinitionOfItsClassFailsAndLeavesNothingBehind) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  // Counted beforehand, since a form that failed half way must not stay among the application's
  // components.
  const size_t Forms = Application->ComponentCount();
  RequireDerivedFormResource = true;
  TUndefinedWindowForm* Reference = nullptr;
  try {
    Application->CreateForm(Reference);
    ADD_FAILURE() << "CreateForm succeeded";
  } catch (const EResNotFound& E) {
    EXPECT_NE(std::string(E.what()).find("TUndefinedWindowForm"), std::string::npos) << E.what();
  }
  // The flag is global, and later cases would inherit it.
  RequireDerivedFormResource = false;
  EXPECT_EQ(Reference, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), Forms);
}

}  // namespace
