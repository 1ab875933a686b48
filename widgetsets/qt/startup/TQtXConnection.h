#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "TQtWireSocket.h"

// A connection to the X server that DISPLAY names, made the way Qt's xcb
// plugin will make its own, to learn before Qt does whether that one can
// work: the connection set-up, and the read of the root window's
// AT_SPI_BUS, spoken on a socket of its own within the deadline, since
// xcb_connect waits as long as the server lets it.
class TQtXConnection {
 public:
  TQtXConnection() = default;
  ~TQtXConnection() = default;
  TQtXConnection(const TQtXConnection&) = delete;
  TQtXConnection& operator=(const TQtXConnection&) = delete;

  // Empty when the server has answered and has the screen asked for;
  // otherwise why not, in words that quote Display (cut).
  std::string Open(const std::string& Display, TQtWireSocket::TDeadline Deadline,
                   std::chrono::milliseconds Budget);
  // The root window's AT_SPI_BUS, read by Open; empty when there is none.
  const std::string& AccessibilityBus() const { return FAccessibilityBus; }

 private:
  std::unique_ptr<TQtWireSocket> FSocket;
  std::string FAccessibilityBus;
};
