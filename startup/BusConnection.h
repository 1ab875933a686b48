#pragma once

#include <memory>
#include <vector>

#include "BusAddress.h"

struct sd_bus;

enum class TBusOutcome {
  Answered,           // every call was answered, whatever the answer
  Absent,             // no socket took the connection: Qt gives up on it at once
  QueueFull,          // its listen queue is full: a client's connect waits
  Silent,             // it took the connection and sent nothing
  Slow,               // it began to answer the authentication but did not finish
  Refused,            // it rejected the authentication
  Closed,             // it closed the connection
  NotDBus,            // what it sent is not D-Bus
  PassedDescriptors,  // it sent file descriptors that were not asked for
  Unanswered,         // it did not answer a call (Hello included)
  NoDescriptors,      // this process has no descriptor to spare for it
};

struct TBusRelease {
  void operator()(sd_bus* Bus) const;
};
using TBus = std::unique_ptr<sd_bus, TBusRelease>;

// An sd-bus client on the first of Sockets that takes the connection,
// started: it authenticates as this user and sends Hello, negotiating no
// descriptors, as Qt's connection does, and is driven without blocking
// (sd_bus_process, sd_bus_get_fd). Null with Outcome saying why, Absent
// when no socket took it.
TBus StartBus(const std::vector<TBusSocket>& Sockets, TBusOutcome& Outcome);

// An sd-bus error (a negative errno) as what the bus did.
TBusOutcome BusFailure(int Error);
