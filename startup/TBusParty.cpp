#include "TBusParty.h"

#include <systemd/sd-bus.h>

#include <utility>

namespace {

// sd-bus answers a call itself with an error when the connection ends; an
// error from the other side is an answer.
int OnReply(sd_bus_message* Message, void* Data, sd_bus_error* /*Error*/) {
  *static_cast<TAnswer*>(Data) =
      sd_bus_is_open(sd_bus_message_get_bus(Message)) > 0 ? TAnswer::Answered : TAnswer::Failed;
  return 0;
}

}  // namespace

TBusParty::TBusParty(const char* Name, const std::string& Address, const std::string& RuntimeDir,
                     const char* Destination)
    : FName(Name), FDestination(Destination), FSockets(BusSockets(Address, RuntimeDir)) {}

TBusParty::~TBusParty() { sd_bus_slot_unref(FSlot); }

bool TBusParty::Ask() noexcept {
  // Connected at the first round trip, which the watch asks a while after
  // it is given the party: a start whose first frame comes sooner makes no
  // connection of its own.
  if (!FBus && !FSockets.empty()) {
    TBusOutcome Outcome = TBusOutcome::Absent;
    FBus = StartBus(std::exchange(FSockets, {}), Outcome);
  }
  if (!FBus) return false;
  FSlot = sd_bus_slot_unref(FSlot);
  FAnswer = TAnswer::Waiting;
  return sd_bus_call_method_async(FBus.get(), &FSlot, FDestination, "/",
                                  "org.freedesktop.DBus.Peer", "Ping", OnReply, &FAnswer,
                                  nullptr) >= 0;
}

TAnswer TBusParty::Poll() noexcept {
  if (!FBus) return TAnswer::Failed;
  int Processed = 0;
  while (FAnswer == TAnswer::Waiting && (Processed = sd_bus_process(FBus.get(), nullptr)) > 0) {
  }
  if (Processed < 0) FAnswer = TAnswer::Failed;
  return FAnswer;
}
