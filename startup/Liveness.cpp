#include "Liveness.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Exception.h"
#include "StartupGuard.h"

namespace {

using TClock = std::chrono::steady_clock;

// A round trip's own bound, from its request: a reply trickled in a byte at
// a time does not hold it off.
constexpr auto Bound = std::chrono::seconds(5);
// How often the watch looks for replies, and how long it lets a party rest
// between an answer and the next request.
constexpr auto Tick = std::chrono::milliseconds(50);
constexpr auto Rest = std::chrono::milliseconds(200);

struct TWatched {
  std::shared_ptr<TParty> Party;
  TClock::time_point AskAt;
  TClock::time_point AskedAt{};
  bool Asked = false;
  bool Answered = false;
};

// Never destroyed: the watch's thread may still wait on them while the
// process exits (a start-up that failed), and a condition variable
// destroyed under a waiter blocks exit.
struct TWatch {
  std::mutex Lock;
  std::condition_variable Woken;
  std::vector<TWatched> Watched;
  bool Running = false;
  bool Stopping = false;
};
TWatch& State = *new TWatch;
std::mutex& Lock = State.Lock;
std::condition_variable& Woken = State.Woken;
std::vector<TWatched>& Watched = State.Watched;
bool& Running = State.Running;
bool& Stopping = State.Stopping;

// One line, once, when start-up has waited Bound on parties that answer.
void SayWhatIsAwaited(const std::vector<TWatched>& Parties) {
  std::string Line = "still starting after 5 s, in " + std::string(StartupStep());
  if (const char* What = StartupWaitingFor(); What != nullptr) {
    Line += ": waiting for " + std::string(What);
  }
  std::string Names;
  size_t Count = 0;
  for (const TWatched& W : Parties) {
    if (!W.Answered) continue;
    Names += (Names.empty() ? "" : " and ") + std::string(W.Party->Name());
    ++Count;
  }
  if (Count > 0) Line += "; " + Names + (Count == 1 ? " answers" : " answer");
  SayStartupLine(Line.c_str());
}

void Watch() {
  const TClock::time_point Began = TClock::now();
  bool Said = false;
  std::unique_lock Hold(Lock);
  while (!Stopping) {
    NoteWatchAlive(nullptr);
    const TClock::time_point Now = TClock::now();
    for (TWatched& W : Watched) {
      if (!W.Asked) {
        if (Now < W.AskAt) continue;
        NoteWatchAlive(W.Party->Name());
        // One that cannot be sent is a round trip with no answer.
        [[maybe_unused]] const bool Sent = W.Party->Ask();
        NoteWatchAlive(nullptr);
        W.Asked = true;
        W.AskedAt = TClock::now();
        continue;
      }
      switch (W.Party->Poll()) {
        case TAnswer::Answered:
          W.Asked = false;
          W.Answered = true;
          W.AskAt = Now + Rest;
          break;
        // A connection that is gone fails its own user at once, who says why
        // in its own words (the display check, Qt) and lets go of the party;
        // a user that libxcb leaves waiting on it (a reply too big to take
        // in) is held to the round trip's bound.
        case TAnswer::Failed:
        case TAnswer::Waiting:
          if (Now - W.AskedAt > Bound) EndStartupNow(W.Party->Name(), "did not answer in 5 s");
          break;
      }
    }
    // Only while every party answers: one that is late may be about to end it.
    const bool AllAnswer = std::ranges::all_of(Watched, [Now](const TWatched& W) {
      return W.Answered && (!W.Asked || Now - W.AskedAt < Rest);
    });
    if (!Said && Now - Began > Bound && !Watched.empty() && AllAnswer) {
      Said = true;
      SayWhatIsAwaited(Watched);
    }
    Woken.wait_for(Hold, Tick);
  }
  Watched.clear();
  Running = Stopping = false;
  Woken.notify_all();
}

}  // namespace

void StartLivenessWatch() {
  std::unique_lock Hold(Lock);
  Woken.wait(Hold, [] { return !Running; });
  NoteWatchAlive(nullptr);
  try {
    std::thread(Watch).detach();
  } catch (const std::system_error& Error) {
    throw Exception(
        "cannot open a window: no thread can start (" +
        std::string(std::strerror(Error.code().value())) +
        "; RLIMIT_NPROC may be too low), and Qt's connections read on threads of their own");
  }
  Running = true;
}

void StopLivenessWatch() noexcept {
  const std::lock_guard Hold(Lock);
  if (Running) {
    Stopping = true;
  } else {
    Watched.clear();
  }
  Woken.notify_all();
}

void WatchParty(std::shared_ptr<TParty> Party) {
  const std::lock_guard Hold(Lock);
  Watched.push_back({std::move(Party), TClock::now() + Rest});
}

void ForgetParty(const TParty* Party) noexcept {
  const std::lock_guard Hold(Lock);
  std::erase_if(Watched, [Party](const TWatched& W) { return W.Party.get() == Party; });
}
