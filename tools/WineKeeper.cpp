// wine-keeper.exe STAMP SECONDS: a Windows program with no window that keeps
// its Wine prefix's desktop process running while it runs. Wine starts that
// process for the first program of a prefix and ends it once the last one
// has ended, so without a keeper every program run after another pays for
// the desktop's start again.
//
// It ends by itself once the file STAMP has not been written for SECONDS
// seconds, or is gone: whoever starts Wine programs touches it meanwhile
// (cmake/wine-run, bench/lib.sh), and a keeper left behind ends soon after.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

// Seconds since STAMP was last written, or a negative number when it is gone.
double SecondsSinceWritten(const wchar_t* Stamp) {
  WIN32_FILE_ATTRIBUTE_DATA Data{};
  if (!GetFileAttributesExW(Stamp, GetFileExInfoStandard, &Data)) return -1;
  FILETIME Now{};
  GetSystemTimeAsFileTime(&Now);
  const auto Ticks = [](FILETIME Time) {
    return (static_cast<ULONGLONG>(Time.dwHighDateTime) << 32) | Time.dwLowDateTime;
  };
  return static_cast<double>(Ticks(Now) - Ticks(Data.ftLastWriteTime)) / 1e7;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int Count = 0;
  wchar_t** Arguments = CommandLineToArgvW(GetCommandLineW(), &Count);
  if (Arguments == nullptr || Count != 3) return 2;
  const wchar_t* Stamp = Arguments[1];
  const double Idle = std::wcstod(Arguments[2], nullptr);
  // The desktop starts now, before the first program that needs it, and
  // STAMP.up tells whoever waits to start one (cmake/wine-run): a program
  // that started Wine's server and desktop itself would leave them holding
  // its stdout and stderr open, and its reader waiting for them to end.
  GetDesktopWindow();
  const std::wstring Up = std::wstring(Stamp) + L".up";
  const HANDLE File = CreateFileW(Up.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
  for (;;) {
    const double Since = SecondsSinceWritten(Stamp);
    if (Since < 0 || Since > Idle) break;
    Sleep(500);
  }
  LocalFree(Arguments);
  return 0;
}
