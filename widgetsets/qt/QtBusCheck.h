#pragma once

#include <string>

// Qt waits without a limit for a D-Bus bus to answer: for the session bus,
// and for the accessibility bus when its bridge to screen readers starts.
// This asks both first, each with a bounded wait. When one accepts but does
// not answer, Qt is kept from the session bus (and with it from the
// accessibility bridge, which needs it), and one line on stderr says so.
//
// AccessibilityBusOnDisplay: the address the display names (the root
// window's AT_SPI_BUS on X), empty if none. A bus that is not there at all is
// left to Qt, which gives up on it at once.
void CheckBuses(const std::string& AccessibilityBusOnDisplay);
