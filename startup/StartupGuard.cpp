#include "StartupGuard.h"

#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "StartupTrace.h"

namespace {

constexpr int WatchdogMilliseconds = 5000;
constexpr int StartupSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<const char*> Step{"the program's own start"};
// When the executable's first instruction ran, on the monotonic clock.
timespec Started{};
std::atomic<bool> Armed{false};
// Posted once to end the watchdog's wait: no descriptor, which start-up
// under a low RLIMIT_NOFILE has none to spare for.
sem_t Disarm;
std::atomic<bool> Running{false};
// Start-up is over (the GUI thread's), and what is to run then, in order.
bool Ended = false;
std::vector<std::function<void()>> Then;

void EndAtOnce(int /*Signal*/) { _exit(0); }

long long MillisecondsSinceStart() {
  timespec Now{};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  return (Now.tv_sec - Started.tv_sec) * 1000LL + (Now.tv_nsec - Started.tv_nsec) / 1'000'000;
}

void Watch() {
  timespec Until = Started;
  Until.tv_sec += WatchdogMilliseconds / 1000;
  int Waited = 0;
  do {
    Waited = sem_clockwait(&Disarm, CLOCK_MONOTONIC, &Until);
  } while (Waited != 0 && errno == EINTR);
  if (Waited == 0) return;
  char Line[256];
  const int Length =
      std::snprintf(Line, sizeof Line, "%s: start-up took more than 5 s, in %s; ending it\n",
                    program_invocation_short_name, Step.load());
  if (Length > 0) {
    [[maybe_unused]] const ssize_t Written =
        write(STDERR_FILENO, Line, std::min<size_t>(static_cast<size_t>(Length), sizeof Line - 1));
  }
  _exit(1);
}

// Runs before any constructor of the executable's (and so before Qt's).
void GuardFromTheStart(int /*Argc*/, char** /*Argv*/, char** /*Environment*/) {
  clock_gettime(CLOCK_MONOTONIC, &Started);
  signal(SIGPIPE, SIG_IGN);
  struct sigaction Action = {};
  Action.sa_handler = EndAtOnce;
  sigemptyset(&Action.sa_mask);
  for (const int Signal : StartupSignals) {
    struct sigaction Before = {};
    sigaction(Signal, nullptr, &Before);
    if (Before.sa_handler != SIG_IGN) sigaction(Signal, &Action, nullptr);
  }
}

}  // namespace

// An entry of the executable's .preinit_array, which the dynamic loader runs
// ahead of every initialiser, shared libraries' included
// (https://maskray.me/blog/2021-11-07-init-ctors-init-array).
[[gnu::section(".preinit_array"),
  gnu::used]] static void (*const PreInit)(int, char**, char**) = GuardFromTheStart;

void SetStartupStep(const char* Value) noexcept { Step.store(Value); }

void ArmStartupWatchdog() noexcept {
  // Once, and only for a start-up that begins soon after exec: a test
  // program that makes its application later is no program's start.
  if (Armed.exchange(true) || MillisecondsSinceStart() > WatchdogMilliseconds / 2) return;
  if (sem_init(&Disarm, 0, 0) != 0) return;
  try {
    std::thread(Watch).detach();
    Running = true;
  } catch (...) {  // NOLINT(bugprone-empty-catch): no thread to spare
    // Start-up goes on without its backstop.
  }
}

void EndStartup() {
  if (Running.exchange(false)) sem_post(&Disarm);
  if (Ended) return;
  Ended = true;
  StartupTrace("first-frame");
  // An action may add another, which then runs at once.
  for (std::function<void()>& Action : std::exchange(Then, {})) Action();
}

void OnStartupEnd(std::function<void()> Action) {
  if (Ended) {
    Action();
  } else {
    Then.push_back(std::move(Action));
  }
}

void ForgetStartupEnd() {
  Then.clear();
  Ended = false;
}
