#pragma once

#include <string>

struct xcb_connection_t;

// A connection to the X server that DISPLAY names, made by libxcb as Qt's
// own will be (every transport and authentication it knows), to learn before
// Qt does whether that one can work, and to read the root window's
// AT_SPI_BUS. Its waits are the liveness watch's to bound (XConnectionWatch.h).
class TXDisplayCheck {
 public:
  TXDisplayCheck() = default;
  // Closes the connection: only once Qt has its own, since an X server
  // started without -noreset resets when its last client leaves, and Qt's
  // connection could meet it mid-reset.
  ~TXDisplayCheck();
  TXDisplayCheck(const TXDisplayCheck&) = delete;
  TXDisplayCheck& operator=(const TXDisplayCheck&) = delete;

  // Empty when the server has answered and has the screen asked for;
  // otherwise why not, in words that quote Display (escaped and cut).
  std::string Open(const std::string& Display);
  // The root window's AT_SPI_BUS, read by Open; empty when there is none.
  const std::string& AccessibilityBus() const { return FAccessibilityBus; }

 private:
  xcb_connection_t* FConnection = nullptr;
  std::string FAccessibilityBus;
};
