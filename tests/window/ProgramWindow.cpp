/*
 * Starts and stops the application once for the whole test run and gives the window tests their
 * fixture and helpers. ProgramWindow makes the form anew for each case and waits for the focus
 * before the body runs. WaitUntil handles pending events on every pass, so native changes can
 * arrive while a test waits.
 */
#include "ProgramWindow.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "NativeInput.h"
#include "TFormatSettings.h"

void PrintTo(const TRect& R, std::ostream* Out) {
  *Out << R.Left << "," << R.Top << " " << R.Width << "x" << R.Height;
}

namespace {

class TApplicationEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_NO_THROW(Application->Initialize()); }
  void TearDown() override { Application->Finalize(); }
};

// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes it.
testing::Environment* const ApplicationEnvironment =
    testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

}  // namespace

bool WaitUntil(const std::function<bool()>& Condition) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    NativeInput::ProcessEvents();
    // Tested before the deadline, so a condition already met returns without a sleep and one met
    // on a late pass still counts.
    if (Condition()) return true;
    if (std::chrono::steady_clock::now() > Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TRect LayerBounds(const TControl& Control) {
  return {Control.Left(), Control.Top(), Control.Width(), Control.Height()};
}

// Built on each call, because the separator can change while the program runs.
std::string Answer() { return "26" + DefaultFormatSettings.DecimalSeparator + "565051177078"; }

const char* const TerminatedBefore =
    "an earlier case terminated the application: name it in window_tests_own_process "
    "(tests/CMakeLists.txt) so that it runs in a process of its own";

void ProgramWindow::SetUp() {
  ASSERT_FALSE(Application->Terminated()) << TerminatedBefore;
  RequireDerivedFormResource = true;
  Application->CreateForm(QZV417f1);
  W = QZV417f1;
  W->Show();
  ASSERT_TRUE(WaitUntil([&] { return NativeInput::FocusedControl(*W) != nullptr; }))
      << "the window did not take the focus";
}

void ProgramWindow::TearDown() {
  delete QZV417f1;
  QZV417f1 = nullptr;
  RequireDerivedFormResource = false;
}

TControl& ProgramWindow::Control(const std::string& Name) {
  // An unknown name and a component that is not a control both end as null here.
  auto* Found = dynamic_cast<TControl*>(W->FindComponent(Name));
  if (Found == nullptr) throw std::logic_error("no control " + Name);
  return *Found;
}
