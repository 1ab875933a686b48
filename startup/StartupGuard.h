#pragma once

#include <functional>

// Start-up on Linux, from the first instruction to the first frame, beyond
// what the program itself does (one thread, no timers): SIGTERM, SIGINT and
// SIGHUP end the process with status 0 at once until the event loop takes
// them over (TQtSignalWatcher), and SIGPIPE is ignored, so that a lost stderr
// never ends the program. Start-up then waits on the parties that the
// liveness watch asks (Liveness.h) as long as they answer. A backstop that
// needs no thread, a SIGALRM timer armed by the executable's .preinit_array
// before any constructor runs, ends start-up with status 1 and one line
// when the watch itself has stopped (a party's send that never returns), or
// could not start.

// Names the step start-up is in, for its lines: Step is a static string
// ("the display check"); WaitingFor, when given, what the step waits on
// outside the process ("the window manager to map the window"). Safe from
// any thread and from a signal handler.
void SetStartupStep(const char* Step, const char* WaitingFor = nullptr) noexcept;
const char* StartupStep() noexcept;
const char* StartupWaitingFor() noexcept;

// Writes "PROGRAM: <Party> <What>, in <step>; ending it" to stderr and ends
// the process with status 1. Async-signal-safe.
[[noreturn]] void EndStartupNow(const char* Party, const char* What) noexcept;
// Writes Line (no newline) to stderr as one of the program's lines.
// Async-signal-safe.
void SayStartupLine(const char* Line) noexcept;
// Where start-up's lines go while stderr is taken (a library that writes a
// server's text there): Fd, or -1 for stderr again.
void RedirectStartupLines(int Fd) noexcept;

// The watch proves that it runs, and names the party it is about to ask (or
// nullptr). From the first call on, the backstop ends start-up once 5 s pass
// without another.
void NoteWatchAlive(const char* Asking) noexcept;

// Ends the process with Status within Milliseconds, whatever its teardown
// waits on: for a signal that ends the program, so that a frozen display
// server cannot hold it. Async-signal-safe.
void EndWithin(int Milliseconds, int Status) noexcept;

// The first frame is on the screen, start-up is over: the watch and the
// backstop stop, and what OnStartupEnd was given runs, once, in the order
// given. On the GUI thread; again, it does nothing.
void EndStartup();
bool StartupEnded() noexcept;

// Has Action run when start-up ends (at once if it has), after the actions
// given before: what the program puts off until its first frame.
void OnStartupEnd(std::function<void()> Action);

// The application is gone: its actions that have not run are dropped, and
// the next application's start-up ends at its own first frame.
void ForgetStartupEnd();
