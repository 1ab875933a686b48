#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

// The built program, started beside this build's tests in a process of its
// own, as an accessibility client in another process meets it.

constexpr DWORD ProgramTimeout = 30000;

bool Expired(DWORD Deadline);
// Dispatches this thread's messages (the out-of-context event hooks' calls).
void Pump();
std::wstring TextOf(HWND Window);
// The child of Parent of window class Class with the text Text, or null.
HWND ChildWith(HWND Parent, const wchar_t* Class, const wchar_t* Text);

// The program, with COM started on this thread, until its window is up.
class RunningProgram : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // CreateProcessW with Flags.
  void Launch(DWORD Flags);
  void WaitForForm();

  PROCESS_INFORMATION Process{};
  HWND Form = nullptr;
};
