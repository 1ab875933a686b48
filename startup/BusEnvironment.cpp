#include "BusEnvironment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// Qt keeps a connection with this address from being made: libdbus refuses
// an address of a kind it does not know, at once (an unset address would
// make it start a bus of its own instead).
constexpr const char* NoBus = "disabled:";

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

}  // namespace

bool QtStartsGtk() {
  const std::string Theme = Environment("QT_QPA_PLATFORMTHEME");
  if (!Theme.empty()) return Theme.find("gtk") != std::string::npos;
  // The desktops for which Qt 6's generic Unix theme picks "gtk3" first.
  static constexpr std::string_view GtkDesktops[] = {"GNOME", "X-CINNAMON", "UNITY",
                                                     "MATE",  "XFCE",       "LXDE"};
  std::string Desktops = Environment("XDG_CURRENT_DESKTOP");
  for (char& C : Desktops) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  std::string_view Rest = Desktops;
  while (!Rest.empty()) {
    const std::string_view Name = Rest.substr(0, Rest.find(':'));
    Rest.remove_prefix(std::min(Name.size() + 1, Rest.size()));
    if (std::find(std::begin(GtkDesktops), std::end(GtkDesktops), Name) != std::end(GtkDesktops)) {
      return true;
    }
  }
  return false;
}

void LeaveOutSessionBus() {
  setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1);
  // GTK reads the root window's AT_SPI_BUS first, so only this keeps its
  // bridge off (at-spi2-atk's atk_bridge_adaptor_init).
  setenv("NO_AT_BRIDGE", "1", 1);
}
