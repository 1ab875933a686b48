#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "QtBusAddress.h"
#include "QtBusMessage.h"
#include "TQtWireSocket.h"

enum class TBusOutcome {
  Answered,    // every call was answered, whatever the answer
  Absent,      // no socket took the connection: Qt gives up on it at once
  Silent,      // it took the connection and sent nothing
  Slow,        // it began to answer the authentication but did not finish
  Refused,     // it rejected the authentication
  Closed,      // it closed the connection
  NotDBus,     // what it sent is not D-Bus
  Unanswered,  // it did not answer a call
};

struct TBusResult {
  TBusOutcome Outcome = TBusOutcome::Absent;
  // For Unanswered: the member of the first call without an answer.
  std::string Unanswered;
  // For Answered: each call's answer, in the order of the calls.
  std::vector<TBusReply> Replies;
};

// A client of a D-Bus bus that speaks the protocol itself, every wait
// bounded by one deadline for the whole conversation (TQtWireSocket): a bus
// that sends a byte now and then gains no time by it. libdbus cannot do
// this: it authenticates with poll(..., -1), whatever time-out a call is
// given.
class TQtBusClient {
 public:
  explicit TQtBusClient(std::chrono::steady_clock::time_point Deadline) : FDeadline(Deadline) {}

  // Connects to the first of Sockets that takes the connection,
  // authenticates as this user, makes the calls (Hello first, as the bus
  // wants) all at once and waits for every answer.
  TBusResult Ask(const std::vector<TBusSocket>& Sockets, const std::vector<TBusCall>& Calls);

 private:
  TBusOutcome Authenticate(TQtWireSocket& Socket);
  // Waits for the answers to Calls, made with the serials 1 to their count.
  TBusResult Answers(TQtWireSocket& Socket, const std::vector<TBusCall>& Calls);

  std::chrono::steady_clock::time_point FDeadline;
};
