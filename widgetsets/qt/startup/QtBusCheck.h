#pragma once

#include <future>
#include <string>

// Qt waits up to 25 s for each call it makes on a D-Bus bus, and without any
// limit while it connects: for the session bus, and for the accessibility
// bus when its bridge to screen readers starts. So each bus is asked first
// the calls that Qt makes there before the first frame and that change
// nothing, each bus within a budget of its own for all of it. A bus that
// fails is left out, with one line on stderr that says how: Qt is then kept
// from the session bus (and with it from the accessibility bridge, which
// needs it) by LeaveOutSessionBus.

// What the checks start from, read from the environment and the display.
struct TBusSetting {
  std::string SessionBus;              // DBUS_SESSION_BUS_ADDRESS
  std::string RuntimeDir;              // XDG_RUNTIME_DIR
  std::string AccessibilityBus;        // the display's (the root window's AT_SPI_BUS on X)
  bool AccessibilityAlwaysOn = false;  // QT_LINUX_ACCESSIBILITY_ALWAYS_ON
  int BudgetMilliseconds = 1500;       // for each of the two buses
};

// The setting from this process's environment; AccessibilityBusOnDisplay
// as the display names it, empty if none.
TBusSetting BusSettingFromEnvironment(const std::string& AccessibilityBusOnDisplay);

// Runs the checks: the line that says why a bus is left out, or an empty
// one when Qt may use them. A bus that is not there at all is left to Qt,
// which gives up on it at once.
std::string BusCheckFailure(const TBusSetting& Setting);

// Runs the checks on a thread of their own, which reads no environment, so
// that they cost no time while Qt loads; get() gives true when Qt may use
// the buses, after printing the line when not.
std::future<bool> StartBusCheck(TBusSetting Setting);

// Whether Qt is to load its GTK platform theme (asked for by
// QT_QPA_PLATFORMTHEME, or chosen for the desktop XDG_CURRENT_DESKTOP
// names, as Qt's generic Unix theme chooses): GTK then starts its own
// accessibility bridge while QApplication is made, which connects to the
// accessibility bus through libdbus, so the checks must end before.
bool QtStartsGtk();

// Changes the environment so that Qt connects to no session bus, and GTK's
// accessibility bridge to no accessibility bus; no other thread may read the
// environment meanwhile.
void LeaveOutSessionBus();
