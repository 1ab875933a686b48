/*
 * Ties a blocking call's scope to the liveness watch: construction registers a party with one
 * endless round trip, destruction withdraws it.
 */
#include "TBlockingCall.h"

#include <utility>

class TBlockingCall::TCallParty final : public TParty {
 public:
  explicit TCallParty(std::string Name) : FName(std::move(Name)) {}
  [[nodiscard]] const char* Name() const noexcept override { return FName.c_str(); }
  // The call is the request, sent already.
  bool Ask() noexcept override { return true; }
  // Never Answered, so the watch asks only once, some 200 ms after WatchParty, and its 5 s run
  // from there.
  TAnswer Poll() noexcept override { return TAnswer::Waiting; }

 private:
  std::string FName;
};

TBlockingCall::TBlockingCall(std::string Party)
    : FParty(std::make_shared<TCallParty>(std::move(Party))) {
  WatchParty(FParty);
}

// Takes the watch's lock, so no Poll of this party is under way afterwards.
TBlockingCall::~TBlockingCall() { ForgetParty(FParty.get()); }
