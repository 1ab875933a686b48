#pragma once

#include <chrono>
#include <string>

// Asks the compositor at the socket Qt's Wayland plugin will connect to
// (wl_display_connect's: WAYLAND_DISPLAY, by default wayland-0, in
// XDG_RUNTIME_DIR unless it is an absolute path) for its registry, and
// waits until Deadline for the answer to a sync after it: the round trip
// the plugin makes first. On libwayland-client, read without blocking
// (wl_display_prepare_read, wl_display_read_events). Empty when it
// answers; else what went wrong, for a line ("no compositor at ...",
// "the compositor at ... did not answer in 1.5 s", Budget being the time
// it had). A compositor that answers is then a party of the liveness watch,
// on the check's connection (TWaylandParty). A connection handed over in
// WAYLAND_SOCKET is left to Qt.
std::string WaylandCheck(std::chrono::steady_clock::time_point Deadline,
                         std::chrono::milliseconds Budget);
