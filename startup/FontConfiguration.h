#pragma once

#include <thread>

// Starts reading the system's font configuration on a thread of its own and
// returns that thread; joining it (or letting it go out of scope) waits until
// the configuration is loaded. Returns an empty thread when none can be
// started, or the address space is limited, and Qt then reads the
// configuration itself.
std::jthread StartLoadingFontConfiguration();
