#pragma once

#include <string>

// Every X connection that start-up opens (the display check's, and Qt's own
// through libX11's XOpenDisplay) goes through xcb_connect, which the
// executable defines and exports in front of libxcb's (-Wl,--export-dynamic-
// symbol): the set-up, which libxcb waits for as long as the server lets it,
// is bounded as a blocking call, and the connection is then a party of the
// liveness watch until xcb_disconnect, or the end of start-up. This is how
// Qt's connection can be asked from the moment it exists, inside
// QApplication's constructor.

// How the lines name the X server that Display (empty: DISPLAY's) names.
std::string XServerName(const char* Display);
