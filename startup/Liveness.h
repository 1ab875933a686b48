#pragma once

#include <memory>

// Start-up waits on parties outside the process: the X server, the Wayland
// compositor, the session bus, the accessibility bus and its registry. A
// party that answers, however slowly, is waited for; one that has stopped
// answering ends start-up with one line. The liveness watch tells the two
// apart with cheap round trips: each party is asked again and again, and a
// round trip with no complete reply within its own bound (5 s) means the
// party has stopped answering. Where start-up has waited 5 s on parties
// that all still answer, the watch says once what it waits for.

enum class TAnswer {
  Waiting,   // no complete reply yet
  Answered,  // the reply to the last Ask is in
  Failed,    // the connection is gone, or the reply was an error
};

// One party, asked by the watch's thread alone once it is watched: Ask and
// Poll are never called at the same time, nor from a signal handler.
class TParty {
 public:
  virtual ~TParty() = default;
  // The party as a line names it: "the X server", "the session bus".
  [[nodiscard]] virtual const char* Name() const noexcept = 0;
  // Sends one request whose reply proves that the party answers; false
  // when it cannot be sent.
  virtual bool Ask() noexcept = 0;
  // Whether the reply to the last Ask is in, without blocking.
  virtual TAnswer Poll() noexcept = 0;
};

// Starts the watch's thread, once per start-up; throws Exception, with the
// reason, when no thread can start: Qt's X connection and its bus
// connections read on threads of their own, and would wait for ever.
void StartLivenessWatch();
// Start-up is over: the watch lets go of its parties and its thread ends.
void StopLivenessWatch() noexcept;

// Watches Party until start-up ends or ForgetParty is given it. The first
// request goes out a moment later, after the one that made the party.
void WatchParty(std::shared_ptr<TParty> Party);
// Once it returns, the watch no longer touches Party.
void ForgetParty(const TParty* Party) noexcept;
