#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "NativeInput.h"
#include "TApplication.h"
#include "TWidgetHandle.h"
#include "qzv417u1.h"

inline HWND WindowOf(const TControl& Control) { return Control.Handle()->Window; }

// The program's window, opened as the program opens it, for each test.
class ProgramWindow : public testing::Test {
 protected:
  // Each suite starts and ends the widget set anew.
  static void SetUpTestSuite() { Application->Initialize(); }
  static void TearDownTestSuite() { Application->Finalize(); }

  void SetUp() override {
    RequireDerivedFormResource = true;
    Application->CreateForm(QZV417f1);
    W = QZV417f1;
    W->Show();
    NativeInput::ProcessEvents();
  }
  void TearDown() override {
    delete QZV417f1;
    QZV417f1 = nullptr;
    RequireDerivedFormResource = false;
  }

  std::vector<TControl*> Controls() const {
    return {W->buQuit, W->buDoIt, W->Edit1, W->Edit2,     W->Edit3,
            W->Edit4,  W->Edit5,  W->Edit6, W->laAnsText, W->laAns};
  }

  TQZV417f1* W = nullptr;
};
