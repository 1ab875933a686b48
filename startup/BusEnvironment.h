#pragma once

// How Qt reaches the buses that startup/BusCheck.h checks, and how it is
// kept from them when one fails.

// Whether Qt is to load its GTK platform theme (asked for by
// QT_QPA_PLATFORMTHEME, or chosen for the desktop XDG_CURRENT_DESKTOP
// names, as Qt's generic Unix theme chooses): GTK then starts its own
// accessibility bridge while QApplication is made, which connects to the
// accessibility bus through libdbus, so the checks must end before.
bool QtStartsGtk();

// Changes the environment so that Qt connects to no session bus (and with
// it to no accessibility bus, whose address it asks there or takes from the
// display only once the session bus answers), and GTK's accessibility
// bridge to no accessibility bus; no other thread may read the environment
// meanwhile.
void LeaveOutSessionBus();
