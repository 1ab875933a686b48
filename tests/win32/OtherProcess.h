#pragma once

#include <string>

// Runs another Windows program of this build, given its command line, to its
// end, handling this thread's messages meanwhile (a change it broadcasts
// reaches this process's windows through them). Returns its exit code, or -1
// when it could not start or did not end within a minute.
// Desktop names a desktop of the window station to start it on (null: this
// process's).
int RunOtherProcess(const std::wstring& CommandLine, const wchar_t* Desktop = nullptr);

// The path of File in the folder of the running executable, quoted.
std::wstring BesideThisProgram(const std::wstring& File);
