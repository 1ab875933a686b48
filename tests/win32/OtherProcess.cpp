/*
 * Starts a program and waits for its exit while this thread goes on handling its messages, and
 * builds the quoted path of a file beside the running program.
 */
#include "OtherProcess.h"

#include <windows.h>

#include <vector>

#include "NativeInput.h"

int RunOtherProcess(const std::wstring& CommandLine, const wchar_t* Desktop) {
  // CreateProcessW may write to the command line, so it gets a terminated copy of its own.
  std::vector<wchar_t> Line(CommandLine.begin(), CommandLine.end());
  Line.push_back(L'\0');
  STARTUPINFOW Startup{};
  Startup.cb = sizeof(Startup);
  std::wstring DesktopName = Desktop != nullptr ? Desktop : L"";
  if (Desktop != nullptr) Startup.lpDesktop = DesktopName.data();
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                      &Process)) {
    return -1;
  }
  CloseHandle(Process.hThread);
  const DWORD Deadline = GetTickCount() + 60000;
  DWORD Code = static_cast<DWORD>(-1);
  for (;;) {
    const DWORD Woken =
        MsgWaitForMultipleObjects(1, &Process.hProcess, FALSE, 100, QS_ALLINPUT | QS_SENDMESSAGE);
    if (Woken == WAIT_OBJECT_0) {
      GetExitCodeProcess(Process.hProcess, &Code);
      break;
    }
    NativeInput::ProcessEvents();
    // The signed difference stays right when the tick count wraps to 0. Code keeps its -1 on this
    // way out, not the 1 that the process is ended with.
    if (static_cast<LONG>(GetTickCount() - Deadline) > 0) {
      TerminateProcess(Process.hProcess, 1);
      break;
    }
  }
  CloseHandle(Process.hProcess);
  return static_cast<int>(Code);
}

std::wstring BesideThisProgram(const std::wstring& File) {
  wchar_t Path[MAX_PATH] = {};
  const DWORD Length = GetModuleFileNameW(nullptr, Path, MAX_PATH);
  std::wstring Folder(Path, Length);
  Folder.erase(Folder.find_last_of(L"\\/") + 1);
  return L"\"" + Folder + File + L"\"";
}
