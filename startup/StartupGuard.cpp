#include "StartupGuard.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "Liveness.h"
#include "StartupTrace.h"

namespace {

constexpr long long BackstopMilliseconds = 5000;
constexpr int StartupSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<const char*> Step{"the program's own start"};
std::atomic<const char*> WaitingFor{nullptr};
std::atomic<int> LineFd{-1};
// The watch's last sign of life on the monotonic clock, in milliseconds;
// 0 until it is expected.
std::atomic<long long> WatchAlive{0};
std::atomic<const char*> Asking{nullptr};
// Once EndWithin has armed the timer: the status the process ends with.
std::atomic<int> EndStatus{-1};
timer_t Backstop{};
bool HaveBackstop = false;
// Start-up is over (the GUI thread's), and what is to run then, in order.
std::atomic<bool> Ended{false};
std::vector<std::function<void()>> Then;

long long Now() {
  timespec Time{};
  clock_gettime(CLOCK_MONOTONIC, &Time);
  return Time.tv_sec * 1000LL + Time.tv_nsec / 1'000'000;
}

void Write(const char* Text) {
  const int Fd = LineFd.load();
  size_t Left = std::strlen(Text);
  while (Left > 0) {
    const ssize_t Written = write(Fd != -1 ? Fd : STDERR_FILENO, Text, Left);
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return;
    Text += Written;
    Left -= static_cast<size_t>(Written);
  }
}

void EndAtOnce(int /*Signal*/) { _exit(0); }

void OnBackstop(int /*Signal*/) {
  const int Saved = errno;
  if (const int Status = EndStatus.load(); Status != -1) _exit(Status);
  const long long Alive = WatchAlive.load();
  if (!Ended.load() && Alive != 0 && Now() - Alive > BackstopMilliseconds) {
    const char* Party = Asking.load();
    EndStartupNow(Party != nullptr ? Party : "the liveness watch",
                  Party != nullptr ? "did not take a request within 5 s" : "stopped");
  }
  errno = Saved;
}

void Arm(long long FirstMilliseconds, long long EveryMilliseconds) {
  if (!HaveBackstop) return;
  itimerspec When{};
  When.it_value.tv_sec = FirstMilliseconds / 1000;
  When.it_value.tv_nsec = FirstMilliseconds % 1000 * 1'000'000;
  When.it_interval.tv_sec = EveryMilliseconds / 1000;
  When.it_interval.tv_nsec = EveryMilliseconds % 1000 * 1'000'000;
  timer_settime(Backstop, 0, &When, nullptr);
}

// Runs before any constructor of the executable's (and so before Qt's).
void GuardFromTheStart(int /*Argc*/, char** /*Argv*/, char** /*Environment*/) {
  signal(SIGPIPE, SIG_IGN);
  struct sigaction Action = {};
  Action.sa_handler = EndAtOnce;
  sigemptyset(&Action.sa_mask);
  for (const int Signal : StartupSignals) {
    struct sigaction Before = {};
    sigaction(Signal, nullptr, &Before);
    if (Before.sa_handler != SIG_IGN) sigaction(Signal, &Action, nullptr);
  }
  struct sigaction Alarm = {};
  Alarm.sa_handler = OnBackstop;
  sigemptyset(&Alarm.sa_mask);
  Alarm.sa_flags = SA_RESTART;
  sigaction(SIGALRM, &Alarm, nullptr);
  sigevent Event{};
  Event.sigev_notify = SIGEV_SIGNAL;
  Event.sigev_signo = SIGALRM;
  HaveBackstop = timer_create(CLOCK_MONOTONIC, &Event, &Backstop) == 0;
  Arm(1000, 1000);
}

}  // namespace

// An entry of the executable's .preinit_array, which the dynamic loader runs
// ahead of every initialiser, shared libraries' included
// (https://maskray.me/blog/2021-11-07-init-ctors-init-array).
[[gnu::section(".preinit_array"),
  gnu::used]] static void (*const PreInit)(int, char**, char**) = GuardFromTheStart;

void SetStartupStep(const char* Value, const char* Waiting) noexcept {
  WaitingFor.store(Waiting);
  Step.store(Value);
}

const char* StartupStep() noexcept { return Step.load(); }

const char* StartupWaitingFor() noexcept { return WaitingFor.load(); }

void SayStartupLine(const char* Line) noexcept {
  Write(program_invocation_short_name);
  Write(": ");
  Write(Line);
  Write("\n");
}

void EndStartupNow(const char* Party, const char* What) noexcept {
  Write(program_invocation_short_name);
  for (const char* Part : {": ", Party, " ", What, ", in ", Step.load(), "; ending it\n"}) {
    Write(Part);
  }
  _exit(1);
}

void RedirectStartupLines(int Fd) noexcept { LineFd.store(Fd); }

void NoteWatchAlive(const char* Party) noexcept {
  Asking.store(Party);
  WatchAlive.store(Now());
}

void EndWithin(int Milliseconds, int Status) noexcept {
  if (!HaveBackstop) return;
  EndStatus.store(Status);
  Arm(Milliseconds, 0);
}

void EndStartup() {
  if (Ended.exchange(true)) return;
  StopLivenessWatch();
  if (EndStatus.load() == -1) Arm(0, 0);
  StartupTrace("first-frame");
  // An action may add another, which then runs at once.
  for (std::function<void()>& Action : std::exchange(Then, {})) Action();
}

bool StartupEnded() noexcept { return Ended.load(); }

void OnStartupEnd(std::function<void()> Action) {
  if (Ended.load()) {
    Action();
  } else {
    Then.push_back(std::move(Action));
  }
}

void ForgetStartupEnd() {
  Then.clear();
  // The next start-up's watch is not expected before it starts.
  WatchAlive.store(0);
  if (Ended.exchange(false) && EndStatus.load() == -1) Arm(1000, 1000);
}
