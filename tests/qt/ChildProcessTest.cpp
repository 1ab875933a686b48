#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TChildProcess.h"

namespace {

// Runs Body in a process of a PID namespace of its own, where kill(-1) or
// kill(0) reaches only what Body started there, never the test's own
// processes; what Body returns comes back as the text of a failure, empty
// for none. Empty and Skipped set where the machine gives no namespace.
std::string InOwnPidNamespace(const std::function<std::string()>& Body, bool& Skipped) {
  Skipped = false;
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  std::fflush(nullptr);
  const pid_t Outer = fork();
  if (Outer < 0) return std::string("fork: ") + std::strerror(errno);
  if (Outer == 0) {
    close(Pipe[0]);
    // As root the PID namespace alone; as a user inside a user namespace.
    if (unshare(CLONE_NEWPID) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) _exit(77);
    const pid_t Init = fork();
    if (Init < 0) _exit(1);
    if (Init == 0) {
      const std::string Failure = Body();
      if (write(Pipe[1], Failure.data(), Failure.size()) < 0) _exit(1);
      _exit(0);
    }
    int Status = 0;
    while (waitpid(Init, &Status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(Status) ? WEXITSTATUS(Status) : 2);
  }
  close(Pipe[1]);
  std::string Failure;
  char Buffer[256];
  ssize_t Got = 0;
  while ((Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0) Failure.append(Buffer, Got);
  close(Pipe[0]);
  int Status = 0;
  while (waitpid(Outer, &Status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 77) {
    Skipped = true;
    return {};
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    Failure += " (the namespace's first process ended with status " + std::to_string(Status) + ")";
  }
  return Failure;
}

bool Alive(pid_t Pid) { return waitpid(Pid, nullptr, WNOHANG) == 0 && kill(Pid, 0) == 0; }

struct TUnstartable {
  const char* Name;
  std::vector<std::string> Command;
  const char* Reason;  // within Failure()
};

const TUnstartable Unstartables[] = {
    {"NoSuchFile", {"/nonexistent/helper", "--serve"}, "No such file or directory"},
    {"Directory", {"/", "--serve"}, "Permission denied"},
    {"NotAProgram", {"/dev/null"}, "Permission denied"},
    {"NoCommand", {}, "no command"},
};

class UnstartableHelper : public ::testing::TestWithParam<TUnstartable> {};

// A helper that cannot start says why, and ending it, again and again,
// signals nothing: a sibling started before it is still running.
TEST_P(UnstartableHelper, SaysWhyAndLeavesItsSiblingRunning) {
  const TUnstartable& Case = GetParam();
  bool Skipped = false;
  const std::string Failure = InOwnPidNamespace(
      [&]() -> std::string {
        TChildProcess Sibling({"/bin/sleep", "60"});
        if (!Sibling.Started()) return "the sibling did not start: " + Sibling.Failure();
        {
          TChildProcess Helper(Case.Command);
          if (Helper.Started()) return "the helper started";
          if (Helper.Failure().find(Case.Reason) == std::string::npos) {
            return "the reason given is \"" + Helper.Failure() + "\"";
          }
          if (!Helper.ReadLine().empty()) return "the helper that never started wrote a line";
          Helper.Stop();
          Helper.Stop();
        }
        return Alive(Sibling.Pid()) ? "" : "the sibling was signalled";
      },
      Skipped);
  if (Skipped) GTEST_SKIP() << "no PID namespace to be had here";
  EXPECT_EQ(Failure, "");
}

INSTANTIATE_TEST_SUITE_P(, UnstartableHelper, ::testing::ValuesIn(Unstartables),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// A helper that started is read, ended and reaped; ending it again, when
// its pid may be another process's by now, signals nothing.
TEST(StartedHelper, StopEndsOnlyItOnce) {
  bool Skipped = false;
  const std::string Failure = InOwnPidNamespace(
      []() -> std::string {
        TChildProcess Sibling({"/bin/sleep", "60"});
        TChildProcess Helper({"/bin/sh", "-c", "echo ready; exec sleep 60"});
        if (!Sibling.Started() || !Helper.Started()) return "a process did not start";
        if (Helper.ReadLine() != "ready") return "the helper's line is not \"ready\"";
        const pid_t Pid = Helper.Pid();
        Helper.Stop();
        if (kill(Pid, 0) == 0) return "the helper still runs";
        Helper.Stop();
        return Alive(Sibling.Pid()) ? "" : "the sibling was signalled";
      },
      Skipped);
  if (Skipped) GTEST_SKIP() << "no PID namespace to be had here";
  EXPECT_EQ(Failure, "");
}

}  // namespace
