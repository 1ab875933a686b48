#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "NativeInput.h"
#include "ProgramWindow.h"
#include "Win32AccessKey.h"
#include "qzv417u1.h"

// Alt and the physical key of a mnemonic with any keyboard layout active:
// the character WM_SYSCHAR brings, and what the dialog manager is given to
// match against "&Quit".

namespace {

struct TLatinCase {
  const char* Layout;
  wchar_t Typed;
  UINT VirtualKey;
  wchar_t Latin;
};

// What each layout types on the physical Q key (scan code 0x10, VK_Q), and
// other keys that must stay as they are.
const TLatinCase LatinCases[] = {
    {"us", L'q', 'Q', L'q'},
    {"us, Shift", L'Q', 'Q', L'Q'},
    {"de", L'q', 'Q', L'q'},
    // AZERTY types q on the key where the US layout has A: its own place.
    {"fr, the key that types q", L'q', 'A', L'q'},
    {"ru", L'\u0439', 'Q', L'q'},
    {"ru, Shift", L'\u0419', 'Q', L'q'},
    {"il", L'/', 'Q', L'q'},
    {"gr", L';', 'Q', L'q'},
    {"ara", L'\u0636', 'Q', L'q'},
    {"ru, the key of 1", L'1', '1', L'1'},
    {"ru, the key that types no letter of its own", L'\u0451', VK_OEM_3, L'\u0451'},
    {"us, a key of no letter", L'/', VK_OEM_2, L'/'},
};

TEST(AccessKey, IsTheLatinLetterOfThePhysicalKeyWhereTheLayoutTypesNone) {
  for (const TLatinCase& Case : LatinCases) {
    EXPECT_EQ(Win32AccessKey::Latin(Case.Typed, Case.VirtualKey), Case.Latin) << Case.Layout;
  }
}

// WM_SYSCHAR as TranslateMessage posts it for Alt and the physical Q key
// with each layout: the character the layout types there, the key's scan
// code and the Alt bit. The dialog manager's mnemonic then presses Quit
// (counted here instead of ending the program), with the focus on Quit or
// in a field, and the field keeps its text.
struct TSysCharCase {
  const char* Layout;
  wchar_t Typed;
};

const TSysCharCase SysCharCases[] = {
    {"us", L'q'}, {"de", L'q'}, {"ru", L'\u0439'}, {"il", L'/'}, {"gr", L';'}, {"ara", L'\u0636'},
};

TEST_F(ProgramWindow, AltAndThePhysicalQKeyPressQuitInEveryLayout) {
  int QuitPresses = 0;
  W->buQuit->SetOnClick([&](TObject*) { ++QuitPresses; });
  constexpr UINT QScanCode = 0x10;
  const LPARAM Flags = 1 | (static_cast<LPARAM>(QScanCode) << 16) | (1 << 29);
  for (const TSysCharCase& Case : SysCharCases) {
    for (TControl* Focus : {static_cast<TControl*>(W->buQuit), static_cast<TControl*>(W->Edit1)}) {
      SCOPED_TRACE(std::string(Case.Layout) + ", the focus on " + Focus->Name());
      SetFocus(WindowOf(*Focus));
      const std::string Text = NativeInput::DisplayedText(*W->Edit1);
      const int Before = QuitPresses;
      PostMessageW(GetFocus(), WM_SYSCHAR, Case.Typed, Flags);
      NativeInput::ProcessEvents();
      EXPECT_EQ(QuitPresses, Before + 1);
      EXPECT_EQ(NativeInput::DisplayedText(*W->Edit1), Text);
    }
  }
}

}  // namespace
