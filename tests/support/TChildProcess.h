#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A helper program that a test starts, its standard output on a pipe.
// Ending it signals only that child: nothing when it never started, so that
// a failed start can never become kill(-1) or kill(0), which would reach
// every process of the user or of the test's group.
class TChildProcess {
 public:
  // Command[0] is a path; no search of PATH.
  explicit TChildProcess(const std::vector<std::string>& Command);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return FPid > 0; }
  // Why it did not start, for the test's message; empty once started.
  const std::string& Failure() const { return FFailure; }
  pid_t Pid() const { return FPid; }
  // Its output up to the first newline (left out) or to its end; empty
  // when it never started.
  std::string ReadLine();
  // SIGKILL to the child alone, and its exit reaped; again does nothing.
  void Stop();

 private:
  pid_t FPid = -1;
  int FOutput = -1;
  std::string FFailure;
};
