#pragma once

#include <string>

// Qt waits without a limit for a D-Bus bus to answer: for the session bus,
// and for the accessibility bus when its bridge to screen readers starts.
// This asks both first, each with a bounded wait. When one accepts but does
// not answer, one line on stderr says so and CheckBuses returns false: Qt is
// then to be kept from the session bus (and with it from the accessibility
// bridge, which needs it) by LeaveOutSessionBus.
//
// AccessibilityBusOnDisplay: the address the display names (the root
// window's AT_SPI_BUS on X), empty if none. A bus that is not there at all is
// left to Qt, which gives up on it at once.
bool CheckBuses(const std::string& AccessibilityBusOnDisplay);

// Changes the environment so that Qt connects to no session bus; no other
// thread may read the environment meanwhile.
void LeaveOutSessionBus();
