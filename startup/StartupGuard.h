#pragma once

#include <functional>

// Start-up on Linux, from the first instruction to the first frame, beyond
// what the program itself does (one thread, no timers): SIGTERM, SIGINT and
// SIGHUP end the process with status 0 at once until the event loop takes
// them over (TQtSignalWatcher), SIGPIPE is ignored, so that a lost stderr
// never ends the program, and a watchdog ends a start-up that has not shown
// its first frame 5 s after exec with status 1 and one line naming the step
// it was in. The watchdog touches no window and no handler. The handlers are
// installed by the executable's .preinit_array, before any constructor runs.

// Names the step start-up is in, for the watchdog's line: Step is a static
// string ("the session bus check"). Safe from any thread and from a signal
// handler.
void SetStartupStep(const char* Step) noexcept;

// Starts the watchdog, once, unless 2.5 s have passed since exec already;
// start-up has until 5 s after exec for its first frame. Without a thread
// to spare (a low RLIMIT_NPROC, say) there is none.
void ArmStartupWatchdog() noexcept;

// The first frame is on the screen, start-up is over: the watchdog ends,
// and what OnStartupEnd was given runs, once, in the order given. On the GUI
// thread; again, it does nothing.
void EndStartup();

// Has Action run when start-up ends (at once if it has), after the actions
// given before: what the program puts off until its first frame.
void OnStartupEnd(std::function<void()> Action);

// The application is gone: its actions that have not run are dropped, and
// the next application's start-up ends at its own first frame.
void ForgetStartupEnd();
