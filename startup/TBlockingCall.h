#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "Liveness.h"

// A call that blocks until a party answers and cannot be abandoned (a
// library's connection set-up), watched for as long as it is in progress:
// a party of the liveness watch whose one round trip is the call, so that
// a call that has not returned within the watch's bound ends start-up with
// the party's name.
class TBlockingCall {
 public:
  explicit TBlockingCall(std::string Party);
  ~TBlockingCall();
  TBlockingCall(const TBlockingCall&) = delete;
  TBlockingCall& operator=(const TBlockingCall&) = delete;

 private:
  class TCallParty;
  std::shared_ptr<TCallParty> FParty;
};
