// The built program seen by an accessibility client in a process of its
// own, as a screen reader sees it: the labels' annotation service comes to
// the program only when a client asks a label for its accessible object.
//
// That service is oleacc's, which nothing else loads into the program. Its
// ole32 (not imported, check_executable.py) is no sign here: Wine 8's imm32
// loads ole32 itself when the window is activated.
#include <windows.h>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "RunningProgram.h"

namespace {

constexpr DWORD LiveRegionChange = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED

// The path of the DLL Module loaded in Process, or empty.
std::wstring ModulePath(DWORD Process, const wchar_t* Module) {
  HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, Process);
  if (Snapshot == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no module list of the program: " << GetLastError();
    return {};
  }
  MODULEENTRY32W Entry{};
  Entry.dwSize = sizeof(Entry);
  std::wstring Found;
  for (BOOL More = Module32FirstW(Snapshot, &Entry); More && Found.empty();
       More = Module32NextW(Snapshot, &Entry)) {
    if (lstrcmpiW(Entry.szModule, Module) == 0) Found = Entry.szExePath;
  }
  CloseHandle(Snapshot);
  return Found;
}

bool HasModule(DWORD Process, const wchar_t* Module) {
  return !ModulePath(Process, Module).empty();
}

std::vector<HWND> LiveRegionChanges;

void CALLBACK RecordChange(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG Child, DWORD,
                           DWORD) {
  if (Event == LiveRegionChange && Object == OBJID_CLIENT && Child == CHILDID_SELF) {
    LiveRegionChanges.push_back(Window);
  }
}

// A client's request for Window's accessible object, which it lets go at once.
HRESULT AskForObject(HWND Window) {
  IAccessible* Object = nullptr;
  const HRESULT Result = AccessibleObjectFromWindow(
      Window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&Object));
  if (Object != nullptr) Object->Release();
  return Result;
}

double Milliseconds(LARGE_INTEGER From, LARGE_INTEGER To) {
  LARGE_INTEGER Frequency;
  QueryPerformanceFrequency(&Frequency);
  return 1000.0 * static_cast<double>(To.QuadPart - From.QuadPart) /
         static_cast<double>(Frequency.QuadPart);
}

std::vector<HWND> Appeared;

void CALLBACK RecordAppeared(HWINEVENTHOOK, DWORD, HWND Window, LONG Object, LONG, DWORD, DWORD) {
  if (Object == OBJID_WINDOW && Window != nullptr) Appeared.push_back(Window);
}

bool IsStatic(HWND Window) {
  wchar_t Name[32] = {};
  GetClassNameW(Window, Name, 32);
  return lstrcmpiW(Name, L"Static") == 0;
}

// A screen reader asks for a window's object as soon as it hears that the
// window is there, while the program may still be starting: a label asked
// then is annotated before it answers, as one asked later is.
class StartingProgram : public RunningProgram {
 protected:
  void SetUp() override {
    Launch(CREATE_SUSPENDED);
    if (HasFatalFailure()) return;
    Hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, RecordAppeared,
                           Process.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(Hook, nullptr);
    ResumeThread(Process.hThread);
  }
  void TearDown() override {
    if (Hook != nullptr) UnhookWinEvent(Hook);
    Appeared.clear();
    RunningProgram::TearDown();
  }

  HWINEVENTHOOK Hook = nullptr;
};

TEST_F(StartingProgram, ALabelAskedForAsItAppearsIsALiveRegion) {
  HWND Label = nullptr;
  for (const DWORD Deadline = GetTickCount() + ProgramTimeout;
       Label == nullptr && !Expired(Deadline); Sleep(1)) {
    Pump();
    const auto Found = std::find_if(Appeared.begin(), Appeared.end(), IsStatic);
    if (Found != Appeared.end()) Label = *Found;
  }
  ASSERT_NE(Label, nullptr) << "no label appeared";
  ASSERT_EQ(AskForObject(Label), S_OK);
  EXPECT_TRUE(HasModule(Process.dwProcessId, L"oleacc.dll")) << "answered unannotated";
  WaitForForm();
}

TEST_F(RunningProgram, StartsComWhenALabelIsFirstAskedAndStillAnnouncesAnswers) {
  HWND Answer = ChildWith(Form, L"Static", L"----");
  HWND Caption = ChildWith(Form, L"Static", L"Answer is: ");
  HWND DoIt = ChildWith(Form, L"Button", L"DoIt");
  ASSERT_TRUE(Answer != nullptr && Caption != nullptr && DoIt != nullptr);
  EXPECT_FALSE(HasModule(Process.dwProcessId, L"oleacc.dll")) << "loaded before anyone asked";

  // A button is no live region: its object costs no COM.
  ASSERT_EQ(AskForObject(DoIt), S_OK);
  EXPECT_FALSE(HasModule(Process.dwProcessId, L"oleacc.dll")) << "loaded for a button";

  // The first label asked waits for COM and the annotation; the second not.
  LARGE_INTEGER Start, First, Second;
  QueryPerformanceCounter(&Start);
  ASSERT_EQ(AskForObject(Answer), S_OK);
  QueryPerformanceCounter(&First);
  ASSERT_EQ(AskForObject(Caption), S_OK);
  QueryPerformanceCounter(&Second);
  std::printf("accessible object of the first label: %.2f ms, of the next: %.2f ms\n",
              Milliseconds(Start, First), Milliseconds(First, Second));
  EXPECT_TRUE(HasModule(Process.dwProcessId, L"oleacc.dll"));

  HWINEVENTHOOK Hook = SetWinEventHook(LiveRegionChange, LiveRegionChange, nullptr, RecordChange,
                                       Process.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(Hook, nullptr);
  PostMessageW(DoIt, BM_CLICK, 0, 0);
  for (const DWORD Deadline = GetTickCount() + ProgramTimeout;
       LiveRegionChanges.empty() && !Expired(Deadline); Sleep(10)) {
    Pump();
  }
  UnhookWinEvent(Hook);
  EXPECT_EQ(LiveRegionChanges, std::vector<HWND>{Answer});
  EXPECT_EQ(TextOf(Answer).substr(0, 2), L"26");
}

// comctl32 is loaded at run time, not imported: the manifest must still pick
// version 6, the side-by-side one, not the system folder's version 5.
TEST_F(RunningProgram, DrawsItsControlsWithVersion6OfTheCommonControls) {
  std::wstring Path = ModulePath(Process.dwProcessId, L"comctl32.dll");
  for (wchar_t& C : Path) C = static_cast<wchar_t>(std::towlower(C));
  EXPECT_NE(Path.find(L"\\winsxs\\"), std::wstring::npos) << std::string(Path.begin(), Path.end());
  EXPECT_NE(Path.find(L"common-controls_6595b64144ccf1df_6."), std::wstring::npos);
}

}  // namespace
