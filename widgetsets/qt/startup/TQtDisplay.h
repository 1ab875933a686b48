#pragma once

#include <string>

#include "TXDisplayCheck.h"

// The platform Qt is to start on. Qt ends the process with abort() when no
// platform plugin starts, and a program that can say why must not, so each
// candidate is tried here first, in the order Qt would try them: the X
// server for as long as it answers (the liveness watch's bound), the Wayland
// compositors within one deadline of 1.5 s.
class TQtDisplay {
 public:
  // Throws Exception with one line that names each candidate tried and why
  // it cannot work.
  TQtDisplay();
  // Lets go of the X connection: only once Qt has its own, since an X server
  // started without -noreset resets when its last client leaves, and Qt's
  // connection could meet it mid-reset.
  ~TQtDisplay() = default;
  TQtDisplay(const TQtDisplay&) = delete;
  TQtDisplay& operator=(const TQtDisplay&) = delete;

  // What Qt is to try, as QT_QPA_PLATFORM writes it: the candidates from the
  // first one that works on, those before it left out.
  const std::string& Platform() const { return FPlatform; }
  // On X: the accessibility bus that the root window's AT_SPI_BUS names,
  // where Qt looks too; empty when there is none.
  std::string AccessibilityBus() const { return FX.AccessibilityBus(); }

 private:
  std::string FPlatform;
  TXDisplayCheck FX;
};
