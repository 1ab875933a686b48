/*
 * Checks how components own, parent and name one another, how CreateForm builds forms, and where
 * exceptions from handlers go. The ownership tests read the order of destruction from a shared
 * log. The CreateForm tests work on the global Application and BuiltForm, so their fixture starts
 * without a main form and frees what was built. The last tests route failing click handlers
 * through Application->OnException and try to register a class name twice.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Exception.h"
#include "TApplication.h"
#include "TButton.h"
#include "TClassInfo.h"
#include "TClassRegistry.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TestForms.h"

namespace {

// Names in order of destruction. It outlives a single test, so a test that reads it clears it
// first.
std::vector<std::string> Freed;

// Records its name when it starts to be freed, before what it owns goes.
class TTracked : public TComponent {
 public:
  TTracked(TComponent* AOwner, const std::string& AName) : TComponent(AOwner) { SetName(AName); }
  // The base class is destroyed after this body, so Name() can still be read here.
  ~TTracked() override { Freed.push_back(Name()); }
};

// The root owns a, b and c, and a owns a1 and a2. An owner logs itself and then frees its list
// from the back: c, b, a, and within a first a2, then a1.
TEST(Ownership, AnOwnerFreesWhatItOwnsLastCreatedFirst) {
  Freed.clear();
  auto* Root = new TTracked(nullptr, "root");
  auto* A = new TTracked(Root, "a");
  new TTracked(A, "a1");
  new TTracked(A, "a2");
  new TTracked(Root, "b");
  new TTracked(Root, "c");
  EXPECT_EQ(Root->ComponentCount(), 3u);
  // Components are indexed from 0 in order of creation, so b, the second, is at 1.
  EXPECT_EQ(Root->FindComponent("b"), Root->Components(1));
  EXPECT_EQ(Root->FindComponent("a1"), nullptr);  // not owned by Root itself
  delete Root;
  EXPECT_EQ(Freed, (std::vector<std::string>{"root", "c", "b", "a", "a2", "a1"}));
}

// Root lives on the stack and frees what is still in its list when the test ends; if b stayed
// there, it would be freed twice.
TEST(Ownership, AComponentFreedEarlyLeavesItsOwner) {
  Freed.clear();
  TTracked Root(nullptr, "root");
  auto* B = new TTracked(&Root, "b");
  new TTracked(&Root, "c");
  delete B;
  ASSERT_EQ(Root.ComponentCount(), 1u);
  EXPECT_EQ(Root.Components(0)->Name(), "c");
}

// Owning and parenting are separate: Owner frees the button, Panel only holds it. Deleting Panel
// must therefore leave the button alive with no parent, and Owner frees it at the end.
TEST(Controls, AParentReleasesChildrenItDoesNotOwn) {
  TComponent Owner(nullptr);
  auto* Panel = new TTestForm(&Owner);
  auto* Button = new TButton(&Owner);
  Button->SetParent(Panel);
  EXPECT_EQ(Panel->ControlCount(), 1u);
  delete Panel;
  EXPECT_EQ(Button->Parent(), nullptr);
}

// Orders may have gaps and are sorted by value: Quit 0, Edit1 1, DoIt 7. Unordered, which was
// given none, comes last although it was added before two of the others.
TEST(Controls, TabListFollowsTabOrderAndSkipsLabels) {
  TTestForm Form(nullptr);
  const auto Add = [&](TWinControl* C, const char* Name, int32_t Order) {
    C->SetName(Name);
    C->SetParent(&Form);
    // A negative Order stands for a control whose tab order is never set.
    if (Order >= 0) C->SetTabOrder(Order);
  };
  Add(new TButton(&Form), "Quit", 0);
  (new TLabel(&Form))->SetParent(&Form);
  Add(new TEdit(&Form), "Unordered", -1);
  Add(new TButton(&Form), "DoIt", 7);
  Add(new TEdit(&Form), "Edit1", 1);
  std::vector<std::string> Names;
  for (const TWinControl* C : Form.TabList()) Names.push_back(C->Name());
  EXPECT_EQ(Names, (std::vector<std::string>{"Quit", "Edit1", "DoIt", "Unordered"}));
}

// No native handle exists here, so the caption read back must come from the control itself.
TEST(Controls, TextIsKeptWithoutAWidget) {
  TTestForm Form(nullptr);
  auto* Label = new TLabel(&Form);
  Label->SetCaption("----");
  EXPECT_EQ(Label->Text(), "----");
  EXPECT_TRUE(Label->AutoSize());
  EXPECT_FALSE(Label->HandleAllocated());
}

// CreateForm, on an application that has not started a widget set: nothing
// here makes a native widget.
class CreateFormTest : public testing::Test {
 protected:
  void SetUp() override {
    // A main form left by another test would keep its place, and the checks on MainForm() would
    // then fail for the wrong reason.
    ASSERT_EQ(Application->MainForm(), nullptr);
    SavedRequire = RequireDerivedFormResource;
  }
  void TearDown() override {
    RequireDerivedFormResource = SavedRequire;
    // Deleting null does nothing, so tests that built no form need no special case. The pointer is
    // cleared because the global outlives the fixture.
    delete BuiltForm;
    BuiltForm = nullptr;
  }
  bool SavedRequire = false;
};

TEST_F(CreateFormTest, SetsTheReferenceBeforeBuildingAndMakesTheMainForm) {
  Application->CreateForm(BuiltForm);
  ASSERT_NE(BuiltForm, nullptr);
  // The form noted the global's value during its creation; a CreateForm that assigned the
  // reference only afterwards would leave something else here.
  EXPECT_EQ(BuiltForm->ReferenceDuringCreate, BuiltForm);
  EXPECT_EQ(BuiltForm->CaptionDuringCreate, "Built");  // the definition came first
  EXPECT_EQ(BuiltForm->Owner(), Application);
  EXPECT_EQ(Application->MainForm(), BuiltForm);
  ASSERT_NE(BuiltForm->Button1, nullptr);
  EXPECT_EQ(BuiltForm->Button1->Caption(), "&Go");

  TBuiltForm* Second = nullptr;
  Application->CreateForm(Second);
  EXPECT_EQ(Application->MainForm(), BuiltForm);  // the first stays the main form
  // The fixture frees BuiltForm alone, so this second form is deleted by hand.
  delete Second;
}

TEST_F(CreateFormTest, FreeingTheMainFormClearsIt) {
  Application->CreateForm(BuiltForm);
  delete BuiltForm;
  // Without this, TearDown would delete the same form again.
  BuiltForm = nullptr;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(CreateFormTest, AFormWithoutDefinitionFailsWhenOneIsRequired) {
  RequireDerivedFormResource = true;
  // A non-null value that is never dereferenced: only if CreateForm really writes null does the
  // check after the catch pass.
  auto* Form = reinterpret_cast<TUndefinedForm*>(1);
  try {
    Application->CreateForm(Form);
    // FAIL leaves the test at once, so the checks below the catch run only after the expected
    // error.
    FAIL() << "no error";
  } catch (const EResNotFound& E) {
    EXPECT_NE(std::string(E.what()).find("TUndefinedForm"), std::string::npos) << E.what();
  }
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  // The form that failed must also have left its owner, not just the caller's variable.
  EXPECT_EQ(Application->ComponentCount(), 0u);
}

TEST_F(CreateFormTest, AFormWithoutDefinitionIsEmptyWhenNoneIsRequired) {
  RequireDerivedFormResource = false;
  TUndefinedForm* Form = nullptr;
  Application->CreateForm(Form);
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->ControlCount(), 0u);
  delete Form;
}

TEST_F(CreateFormTest, ABrokenDefinitionFailsBeforeOnCreate) {
  // The counter is static and keeps its value between forms, so it starts from zero here.
  TBrokenForm::Creates = 0;
  TBrokenForm* Form = nullptr;
  try {
    Application->CreateForm(Form);
    FAIL() << "no error";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Reason.find("NoSuchHandler"), std::string::npos) << E.what();
    // The definition built into the program carries the name of its file.
    EXPECT_EQ(std::string(E.what()).rfind("TBrokenForm.form:5:15: ", 0), 0u) << E.what();
  }
  EXPECT_EQ(Form, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0u);
  // The error arose while the definition was read, so the creation handler must not have run.
  EXPECT_EQ(TBrokenForm::Creates, 0);
}

TEST(ExceptionHandling, AHandlerThatThrowsReachesOnExceptionNotTheCaller) {
  TTestForm Form(nullptr);
  auto* Button = new TButton(&Form);
  Button->SetOnClick([](TObject*) { throw std::runtime_error("it broke"); });
  TObject* Sender = nullptr;
  std::string Message;
  // The lambda refers to this test's locals, and Application outlives them, so it is removed after
  // the click.
  Application->OnException = [&](TObject* S, const std::exception& E) {
    Sender = S;
    Message = E.what();
  };
  Button->Click();
  Application->OnException = nullptr;
  EXPECT_EQ(Sender, Button);
  EXPECT_EQ(Message, "it broke");
}

TEST(ExceptionHandling, AFailingOnExceptionIsContained) {
  TTestForm Form(nullptr);
  auto* Button = new TButton(&Form);
  // An int carries no message, so OnException is handed an exception whose text is "unknown
  // error".
  Button->SetOnClick([](TObject*) { throw 42; });
  std::string Message;
  Application->OnException = [&](TObject*, const std::exception& E) {
    Message = E.what();
    throw std::runtime_error("and the handling too");
  };
  // The exception thrown by OnException itself has nowhere further to go but stderr, which is
  // captured around the click to find its text.
  testing::internal::CaptureStderr();
  Button->Click();
  const std::string Err = testing::internal::GetCapturedStderr();
  Application->OnException = nullptr;
  EXPECT_EQ(Message, "unknown error");
  EXPECT_NE(Err.find("and the handling too"), std::string::npos) << Err;
}

TEST(ClassRegistry, RefusesASecondClassOfTheSameName) {
  static const TClassInfo Impostor{"TButton", &TWinControl::ClassInfo, {}, Creator<TButton>, false};
  EXPECT_THROW(TClassRegistry::Register(Impostor), EInvalidOperation);
  // Registering the very same TClassInfo again is accepted; it is a different object under a taken
  // name that is refused.
  EXPECT_NO_THROW(TClassRegistry::Register(TButton::ClassInfo));
  EXPECT_EQ(TClassRegistry::Find("TButton"), &TButton::ClassInfo);
}

}  // namespace
