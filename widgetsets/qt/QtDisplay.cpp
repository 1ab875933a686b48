#include "QtDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "Exception.h"

namespace {

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

// Connects to the X server the way Qt's xcb plugin will, and lets go again.
void RequireXServer(const std::string& Display) {
  xcb_connection_t* Connection = xcb_connect(Display.empty() ? nullptr : Display.c_str(), nullptr);
  const bool Failed = xcb_connection_has_error(Connection) != 0;
  xcb_disconnect(Connection);
  if (Failed) throw Exception("cannot open the X display \"" + Display + "\"");
}

}  // namespace

void RequireDisplay() {
  const std::string Platform = Environment("QT_QPA_PLATFORM");
  const std::string Display = Environment("DISPLAY");
  const std::string Wayland = Environment("WAYLAND_DISPLAY");
  if (!Platform.empty()) {
    // An explicit choice, possibly a list ("xcb;wayland") or with options
    // ("xcb:display=..."): only plain xcb is checked, Qt handles the rest.
    if (Platform == "xcb") RequireXServer(Display);
    return;
  }
  if (Display.empty() && Wayland.empty()) {
    throw Exception("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  }
  if (Wayland.empty()) RequireXServer(Display);
}
