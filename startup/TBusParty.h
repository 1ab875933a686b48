#pragma once

#include <string>
#include <vector>

#include "BusConnection.h"
#include "Liveness.h"

struct sd_bus_slot;

// A bus, or a service on it, as a party of the liveness watch: on a
// connection of its own (sd-bus, never blocking), each Ask a
// org.freedesktop.DBus.Peer.Ping of Destination, which the bus daemon
// ("org.freedesktop.DBus") answers itself and libdbus and GDBus answer for
// any service. The connection is made at the first Ask: its
// authentication and Hello are part of the first round trip.
class TBusParty : public TParty {
 public:
  // Name as the line names it ("the session bus"); Address a D-Bus
  // address, RuntimeDir XDG_RUNTIME_DIR.
  TBusParty(const char* Name, const std::string& Address, const std::string& RuntimeDir,
            const char* Destination);
  ~TBusParty() override;
  TBusParty(const TBusParty&) = delete;
  TBusParty& operator=(const TBusParty&) = delete;

  [[nodiscard]] const char* Name() const noexcept override { return FName; }
  bool Ask() noexcept override;
  TAnswer Poll() noexcept override;

 private:
  const char* FName;
  const char* FDestination;
  std::vector<TBusSocket> FSockets;
  TBus FBus;
  sd_bus_slot* FSlot = nullptr;
  TAnswer FAnswer = TAnswer::Waiting;
};
