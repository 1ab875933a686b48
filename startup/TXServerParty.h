#pragma once

#include <string>

#include "Liveness.h"

struct xcb_connection_t;

// An X connection as a party of the liveness watch: GetInputFocus, the
// cheapest request with a reply, asked on the connection itself (libxcb is
// thread-safe, and xcb_poll_for_reply never blocks), so that a server that
// answers one connection and stalls another is judged by the one waited on.
class TXServerParty final : public TParty {
 public:
  TXServerParty(xcb_connection_t* Connection, std::string Name);
  // Drops a reply still to come; before the connection is closed.
  ~TXServerParty() override;
  TXServerParty(const TXServerParty&) = delete;
  TXServerParty& operator=(const TXServerParty&) = delete;

  [[nodiscard]] const char* Name() const noexcept override { return FName.c_str(); }
  bool Ask() noexcept override;
  TAnswer Poll() noexcept override;

 private:
  xcb_connection_t* FConnection;
  std::string FName;
  unsigned FSequence = 0;
  bool FPending = false;
};
