#pragma once

#include <string>

enum class TBusAnswer {
  Answered,  // it answered, whatever it said
  Absent,    // nothing took the connection, or the address names no socket
  Silent,    // it took the connection and said nothing in time
};

// Starts the authentication that every D-Bus client starts with, on the
// first socket of the D-Bus address Address (unix: path, abstract or
// runtime; entries of other kinds are skipped) that takes a connection, and
// waits up to Milliseconds for any answer. libdbus waits for this answer
// without a limit, whatever time-out its calls are given.
TBusAnswer BusHandshake(const std::string& Address, int Milliseconds);
