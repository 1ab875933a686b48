#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "BusConnection.h"

// A D-Bus method call whose arguments are all strings.
struct TBusCall {
  std::string Destination;
  std::string Path;
  std::string Interface;
  std::string Member;
  std::vector<std::string> Arguments;
  // Lets the bus start the destination's service if it is not running.
  bool AutoStart = true;
};

// The answer to a call: whether it is an error, and its first argument when
// that is a string.
struct TBusReply {
  bool Error = false;
  std::optional<std::string> String;
};

struct TBusResult {
  TBusOutcome Outcome = TBusOutcome::Absent;
  // For Unanswered: the member of the first call without an answer.
  std::string Unanswered;
  // For Answered: each call's answer, in the order of the calls.
  std::vector<TBusReply> Replies;
};

// A client of a D-Bus bus on sd-bus, driven without blocking, each round
// trip with its own absolute bound: the authentication from the connect on,
// and the calls (Hello, which sd-bus sends itself, and those asked, all at
// once) from when they are written. A bus that sends a byte now and then
// gains no time by it. libdbus cannot do this: it authenticates with
// poll(..., -1), whatever time-out a call is given.
class TBusClient {
 public:
  explicit TBusClient(std::chrono::milliseconds Bound) : FBound(Bound) {}

  // Connects to the first of Sockets that takes the connection,
  // authenticates as this user, makes the calls and waits for every answer.
  TBusResult Ask(const std::vector<TBusSocket>& Sockets, const std::vector<TBusCall>& Calls) const;

 private:
  std::chrono::milliseconds FBound;
};
