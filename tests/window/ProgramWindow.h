#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "TApplication.h"
#include "qzv417u1.h"

// The program's window and the component layer on the real widget set, seen
// and driven through the native widgets only. The cases of one process share
// one application, initialised before the first of them.

// For failure messages: gtest would print the bytes.
void PrintTo(const TRect& R, std::ostream* Out);

// The window system answers some requests (mapping, activation, focus) in
// its own time; the events that carry the answer are handled meanwhile.
// False when Condition does not hold within 5 s.
bool WaitUntil(const std::function<bool()>& Condition);

TRect LayerBounds(const TControl& Control);

// DoIt's answer with the user's decimal separator.
std::string Answer();

// Each fixture's first check: a case that terminates the application leaves
// its process to no other case.
extern const char* const TerminatedBefore;

// The program's window, opened as the program opens it, for each test.
class ProgramWindow : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TControl& Control(const std::string& Name);

  TQZV417f1* W = nullptr;
};
