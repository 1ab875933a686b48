#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "QtBusAddress.h"
#include "QtBusMessage.h"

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

// A client of a D-Bus bus that speaks the protocol itself on a non-blocking
// socket, every wait bounded by one deadline for the whole conversation: a
// bus that sends a byte now and then gains no time by it. libdbus cannot do
// this: it authenticates with poll(..., -1), whatever time-out a call is
// given.
class TQtBusClient {
 public:
  explicit TQtBusClient(std::chrono::steady_clock::time_point Deadline) : FDeadline(Deadline) {}
  ~TQtBusClient();
  TQtBusClient(const TQtBusClient&) = delete;
  TQtBusClient& operator=(const TQtBusClient&) = delete;

  // Connects to the first of Sockets that takes the connection,
  // authenticates as this user, makes the calls (Hello first, as the bus
  // wants) all at once and waits for every answer.
  TBusResult Ask(const std::vector<TBusSocket>& Sockets, const std::vector<TBusCall>& Calls);

 private:
  bool Connect(const std::vector<TBusSocket>& Sockets);
  TBusOutcome Authenticate();
  TBusOutcome Send(const std::string& Data);
  // Reads what has come into FInput, waiting until the deadline.
  TBusOutcome Receive(TBusOutcome OnTimeOut);
  // Waits for Events on the socket; false when the deadline came first.
  bool Wait(short Events) const;

  std::chrono::steady_clock::time_point FDeadline;
  int FFd = -1;
  std::string FInput;
};
