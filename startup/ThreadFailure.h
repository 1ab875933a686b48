#pragma once

#include <system_error>

// Throws Exception with the one line for a start-up that cannot start a
// thread: Qt's connections (the X server's events, D-Bus) are read on
// threads of their own, and Qt waits for ever on one that never started.
// The cause may be RLIMIT_NPROC or an address space too small for a stack.
[[noreturn]] void NoThreadCanStart(const std::system_error& Error);
