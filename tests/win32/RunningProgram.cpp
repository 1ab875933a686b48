/*
 * Starts the built program in a process of its own, polls until its window is visible, and closes
 * it when the test ends. Launch fills Process, which WaitForForm needs to recognise the window it
 * stores in Form. TearDown uses both to tell how far the start got.
 */
#include "RunningProgram.h"

#include <objbase.h>

// The signed difference survives the wrap of GetTickCount: at tick 0xFFFFFFF0 a deadline of 0x10
// gives -32, not yet expired.
bool Expired(DWORD Deadline) { return static_cast<LONG>(GetTickCount() - Deadline) > 0; }

void Pump() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&Message);
}

std::wstring TextOf(HWND Window) {
  wchar_t Text[64] = {};
  GetWindowTextW(Window, Text, 64);
  return Text;
}

HWND ChildWith(HWND Parent, const wchar_t* Class, const wchar_t* Text) {
  for (HWND Child = GetWindow(Parent, GW_CHILD); Child != nullptr;
       Child = GetWindow(Child, GW_HWNDNEXT)) {
    wchar_t Name[32] = {};
    GetClassNameW(Child, Name, 32);
    if (lstrcmpiW(Name, Class) == 0 && TextOf(Child) == Text) return Child;
  }
  return nullptr;
}

void RunningProgram::SetUp() {
  Launch(0);
  // A failed ASSERT in Launch leaves only Launch, so without this check the waits would run with
  // no process.
  if (HasFatalFailure()) return;
  WaitForInputIdle(Process.hProcess, ProgramTimeout);
  WaitForForm();
}

void RunningProgram::Launch(DWORD Flags) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  wchar_t Path[MAX_PATH] = {};
  const DWORD Length = GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring Line(Path, Length);
  Line.erase(Line.find_last_of(L"\\/") + 1);
  Line = L"\"" + Line + L"..\\..\\QZV417\\QZV417.exe\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  ASSERT_TRUE(CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, Flags, nullptr, nullptr,
                             &Startup, &Process))
      << GetLastError();
}

void RunningProgram::WaitForForm() {
  for (const DWORD Deadline = GetTickCount() + ProgramTimeout;
       Form == nullptr && !Expired(Deadline); Sleep(20)) {
    HWND Found = FindWindowW(L"TForm", L"QZV417, vers 07 Oct 17");
    DWORD Owner = 0;
    // Another running instance can have the same class and title, hence the owner check.
    if (Found != nullptr && GetWindowThreadProcessId(Found, &Owner) != 0 &&
        Owner == Process.dwProcessId && IsWindowVisible(Found)) {
      Form = Found;
    }
  }
  ASSERT_NE(Form, nullptr) << "the program's window did not come";
}

void RunningProgram::TearDown() {
  if (Process.hProcess != nullptr) {
    if (Form != nullptr) PostMessageW(Form, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(Process.hProcess, ProgramTimeout) != WAIT_OBJECT_0) {
      TerminateProcess(Process.hProcess, 1);
    }
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
  }
  CoUninitialize();
}
