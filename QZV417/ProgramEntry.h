#pragma once

// The program itself, the same on every platform; the entry point (main, or
// wWinMain in QZV417Win32.cpp) only calls it. Returns the exit code.
int RunProgram();

// Tells the user why the program cannot go on: on stderr, and on Windows in
// a message box as well when the process has no usable stderr.
void ReportFatalError(const char* Message);
