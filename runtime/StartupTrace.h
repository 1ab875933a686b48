#pragma once

// Timestamps of the start-up steps, for the benchmark's measurement build
// (the CMake option QZV_STARTUP_TRACE, off in the shipped program, where
// this is nothing). Each step is kept in memory with the wall-clock time in
// microseconds since 1970, and all of them are appended at exit (or
// quick_exit) to the file the environment variable QZV_STARTUP_TRACE_FILE
// names, one line a run: "Step=Microseconds ...". Wall-clock time, so that bench/run can set them
// against the moment it started the program, under Wine as well.
#ifdef QZV_STARTUP_TRACE
void StartupTrace(const char* Step) noexcept;
#else
inline void StartupTrace(const char* /*Step*/) noexcept {}
#endif
