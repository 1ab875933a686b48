#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "TQtWireSocket.h"

struct xcb_connection_t;

// A connection to the X server that DISPLAY names, made the way Qt's xcb
// plugin will make its own, to learn before Qt does whether that one can
// work. On a local display (":N", "unix:N") the connection set-up, and the
// read of the root window's AT_SPI_BUS, are spoken on a socket of its own
// within the deadline; a display on another host is left to xcb_connect,
// which waits as long as the server lets it (the start-up watchdog's).
class TQtXConnection {
 public:
  TQtXConnection() = default;
  ~TQtXConnection();
  TQtXConnection(const TQtXConnection&) = delete;
  TQtXConnection& operator=(const TQtXConnection&) = delete;

  // Empty when the server has answered and has the screen asked for;
  // otherwise why not, in words that quote Display (cut).
  std::string Open(const std::string& Display, TQtWireSocket::TDeadline Deadline,
                   std::chrono::milliseconds Budget);
  // The root window's AT_SPI_BUS, read by Open; empty when there is none.
  const std::string& AccessibilityBus() const { return FAccessibilityBus; }

 private:
  std::string OpenLocal(const std::string& Display, unsigned Number, long long Screen,
                        TQtWireSocket::TDeadline Deadline, std::chrono::milliseconds Budget);
  std::string OpenRemote(const std::string& Display, long long Screen);
  std::unique_ptr<TQtWireSocket> FSocket;
  xcb_connection_t* FXcb = nullptr;
  std::string FAccessibilityBus;
};
