#pragma once

#include <memory>

// Start-up waits on parties outside the process: the X server, the Wayland
// compositor, the session bus, the accessibility bus and its registry. A
// party that answers, however slowly, is waited for; one that has stopped
// answering ends start-up with one line. The liveness watch tells the two
// apart with cheap round trips: each party is asked again and again, and a
// round trip with no complete reply within its own bound (5 s) means the
// party has stopped answering.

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

// Watches Party until start-up ends or ForgetParty is given it.
void WatchParty(std::shared_ptr<TParty> Party);
void ForgetParty(const TParty* Party) noexcept;
