/*
 * Spawns a program with its output on a pipe, reads that by line, then kills and reaps it. FPid
 * and FOutput are set together, only after a successful spawn; until then both stay -1, which
 * makes Stop and ReadLine return at once.
 */
#include "TChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

TChildProcess::TChildProcess(const std::vector<std::string>& Command) {
  if (Command.empty()) {
    FFailure = "no command";
    return;
  }
  int Pipe[2];
  if (pipe2(Pipe, O_CLOEXEC) != 0) {
    FFailure = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // The duplicate loses close-on-exec, so the child keeps standard output while both original
  // descriptors close at exec.
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
  std::vector<char*> Argv;
  Argv.reserve(Command.size() + 1);
  for (const std::string& Word : Command) Argv.push_back(const_cast<char*>(Word.c_str()));
  Argv.push_back(nullptr);
  pid_t Pid = -1;
  // posix_spawn reports an exec that fails (glibc's clone with CLONE_VFORK)
  // as its own error, with no child left behind.
  const int Error = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  // While this copy stayed open, ReadLine would never see end of file.
  close(Pipe[1]);
  if (Error != 0 || Pid <= 0) {
    close(Pipe[0]);
    FFailure = Command[0] + ": " + std::strerror(Error != 0 ? Error : ECHILD);
    return;
  }
  FPid = Pid;
  FOutput = Pipe[0];
}

TChildProcess::~TChildProcess() {
  Stop();
  if (FOutput >= 0) close(FOutput);
}

std::string TChildProcess::ReadLine() {
  std::string Line;
  if (FOutput < 0) return Line;
  char Byte = 0;
  for (;;) {
    // One byte at a time, so what follows the newline stays for the next call.
    const ssize_t Got = read(FOutput, &Byte, 1);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0 || Byte == '\n') break;
    Line += Byte;
  }
  return Line;
}

void TChildProcess::Stop() {
  if (FPid <= 0) return;
  kill(FPid, SIGKILL);
  while (waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
  }
  FPid = -1;
}
