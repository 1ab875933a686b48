#pragma once

#include <future>
#include <string>
#include <vector>

// Qt waits up to 25 s for each call it makes on a D-Bus bus, and without any
// limit while it connects: for the session bus, and for the accessibility
// bus when its bridge to screen readers starts. So each bus is asked first
// the calls that Qt makes there before the first frame and that change
// nothing, each round trip within a bound of its own. A bus that fails is
// left out, with one line on stderr that says how.

// What the checks start from, read from the environment and the display.
struct TBusSetting {
  std::string SessionBus;              // DBUS_SESSION_BUS_ADDRESS
  std::string RuntimeDir;              // XDG_RUNTIME_DIR
  std::string AccessibilityBus;        // the display's (the root window's AT_SPI_BUS on X)
  bool AccessibilityAlwaysOn = false;  // QT_LINUX_ACCESSIBILITY_ALWAYS_ON
  int BoundMilliseconds = 1500;        // for each round trip
};

// The setting from this process's environment; AccessibilityBusOnDisplay
// as the display names it, empty if none.
TBusSetting BusSettingFromEnvironment(const std::string& AccessibilityBusOnDisplay);

// The buses that answered every call of the checks.
struct TAnsweredBuses {
  std::string Session;
  std::vector<std::string> Accessibility;
};

// Runs the checks: the line that says why a bus is left out, or an empty
// one when Qt may use them. A bus that is not there at all is left to Qt,
// which gives up on it at once. Answered, when given, gets the buses that
// answered.
std::string BusCheckFailure(const TBusSetting& Setting, TAnsweredBuses* Answered = nullptr);

// Has the liveness watch ask each of Answered, and the accessibility
// buses' registry, a round trip on a connection of its own (TBusParty)
// until start-up ends: a bus that stops answering while Qt waits on it ends
// start-up with one line.
void WatchBuses(const TBusSetting& Setting, const TAnsweredBuses& Answered);

// Runs the checks on a thread of their own, which reads no environment, so
// that they cost no time while Qt loads; get() gives true when Qt may use
// the buses, after printing the line when not, and watches them when so.
// Throws Exception where no thread can be started: Qt would wait for ever
// for its own D-Bus thread.
std::future<bool> StartBusCheck(TBusSetting Setting);
