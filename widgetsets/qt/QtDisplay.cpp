/*
 * Finds out which Qt platform can open a window by trying the display servers directly. The
 * constructor takes the candidates in order and checks that the plugin is installed and, for
 * Wayland and xcb, that the server accepts a connection; the first without a problem settles
 * FPlatform, and if all fail, the exception lists every reason. The Wayland connection is closed
 * at once, but the X one stays in FConnection for AccessibilityBus until the destructor closes it.
 */
#include "QtDisplay.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "QtPlatformPlugins.h"

namespace {

// Unset and empty look the same here; code that must tell them apart calls getenv itself.
std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

// Empty parts are dropped: "wayland;;xcb" gives two.
std::vector<std::string> Split(std::string_view Text, char Separator) {
  std::vector<std::string> Parts;
  while (!Text.empty()) {
    const size_t End = std::min(Text.find(Separator), Text.size());
    if (End > 0) Parts.emplace_back(Text.substr(0, End));
    Text.remove_prefix(std::min(End + 1, Text.size()));
  }
  return Parts;
}

// The candidates as Qt 6.4 takes them: QT_QPA_PLATFORM's list when set, else
// Wayland ahead of X when WAYLAND_DISPLAY is set (even empty) or the session
// is a Wayland one, else X. Each may carry options after a colon.
std::vector<std::string> Candidates() {
  const std::string Chosen = Environment("QT_QPA_PLATFORM");
  if (!Chosen.empty()) return Split(Chosen, ';');
  if (std::getenv("WAYLAND_DISPLAY") != nullptr || Environment("XDG_SESSION_TYPE") == "wayland") {
    return {"wayland", "xcb"};
  }
  return {"xcb"};
}

// Only for lookups and comparisons: "XCB:option" gives "xcb", while the candidate itself keeps its
// options and case. tolower needs the unsigned char, as a negative value is undefined for it.
std::string NameOf(const std::string& Candidate) {
  std::string Name = Candidate.substr(0, Candidate.find(':'));
  std::transform(Name.begin(), Name.end(), Name.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Name;
}

// Connects to the compositor's socket where libwayland-client will
// (wl_display_connect): WAYLAND_DISPLAY, by default wayland-0, in
// XDG_RUNTIME_DIR unless it is an absolute path. Empty when it answers.
std::string WaylandProblem() {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return {};  // a connection handed over
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  std::string Path = Name != nullptr ? Name : "wayland-0";
  // A name that is set but empty is not replaced by wayland-0: the path becomes the directory
  // itself, and connecting to it fails.
  if (Path.empty() || Path[0] != '/') {
    const std::string RuntimeDir = Environment("XDG_RUNTIME_DIR");
    if (RuntimeDir.empty()) return "XDG_RUNTIME_DIR is not set";
    Path = RuntimeDir + "/" + Path;
  }
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  if (Path.size() >= sizeof Address.sun_path) return "the socket path \"" + Path + "\" is too long";
  std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
  const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Socket == -1) return std::strerror(errno);
  const bool Connected = connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
  // Saved first, since close may change errno.
  const int Error = errno;
  close(Socket);
  if (Connected) return {};
  return "no compositor at \"" + Path + "\": " + std::strerror(Error);
}

// Connects to the X server as Qt's xcb plugin will (DISPLAY; the plugin
// takes no display from its options). Empty, and Connection kept, when it
// answers.
std::string XProblem(xcb_connection_t*& Connection, int& Screen) {
  const std::string Display = Environment("DISPLAY");
  if (Display.empty()) return "DISPLAY is not set";
  xcb_connection_t* Tried = xcb_connect(Display.c_str(), &Screen);
  // xcb_connect does not return null on failure; the error is in the connection object, which must
  // be disconnected even then to be freed.
  if (xcb_connection_has_error(Tried) != 0) {
    xcb_disconnect(Tried);
    return "cannot open the X display \"" + Display + "\"";
  }
  // Set only on success, since the destructor and AccessibilityBus take null to mean that there is
  // no X connection.
  Connection = Tried;
  return {};
}

std::string Joined(const std::vector<std::string>& Parts, std::string_view Separator) {
  std::string Text;
  for (const std::string& Part : Parts) Text += (Text.empty() ? "" : std::string(Separator)) + Part;
  return Text;
}

}  // namespace

TQtDisplay::TQtDisplay() {
  const std::vector<std::string> Tried = Candidates();
  // With no platform chosen, a single candidate means xcb alone, so WAYLAND_DISPLAY is unset too
  // and the message holds.
  if (Environment("QT_QPA_PLATFORM").empty() && Tried.size() == 1 && Environment("DISPLAY").empty()) {
    throw Exception("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  }
  std::vector<std::string> Problems;
  for (auto Candidate = Tried.begin(); Candidate != Tried.end(); ++Candidate) {
    const std::string Name = NameOf(*Candidate);
    std::string Problem;
    // Platforms other than Wayland and xcb need only their plugin; no server is tried for them.
    if (!PlatformPluginInstalled(Name)) {
      const std::vector<std::string> Installed = InstalledPlatformNames();
      Problem = "no installed Qt platform plugin provides it; " +
                (Installed.empty() ? "none is installed" : "there are " + Joined(Installed, ", "));
    } else if (Name.starts_with("wayland")) {
      Problem = WaylandProblem();
    } else if (Name == "xcb") {
      Problem = XProblem(FConnection, FScreen);
    }
    if (Problem.empty()) {
      // The later candidates stay on the list unchecked, and the failed ones before are dropped:
      // from "wayland;xcb" a failing Wayland leaves "xcb", a working one leaves both.
      FPlatform = Joined(std::vector<std::string>(Candidate, Tried.end()), ";");
      return;
    }
    Problems.push_back(*Candidate + " (" + Problem + ")");
  }
  throw Exception("cannot open a window: tried " + Joined(Problems, "; "));
}

TQtDisplay::~TQtDisplay() {
  // The constructor's final throw skips this destructor but leaves no connection open, because
  // XProblem keeps one only when it reports no problem.
  if (FConnection != nullptr) xcb_disconnect(FConnection);
}

std::string TQtDisplay::AccessibilityBus() const {
  if (FConnection == nullptr) return {};
  const std::string_view Name = "AT_SPI_BUS";
  // The 1 asks for the atom only if it exists, so a display without it gives XCB_ATOM_NONE and
  // none is created. Replies are allocated with malloc, hence std::free.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Atom(
      xcb_intern_atom_reply(FConnection,
                            xcb_intern_atom(FConnection, 1, Name.size(), Name.data()), nullptr),
      &std::free);
  if (!Atom || Atom->atom == XCB_ATOM_NONE) return {};
  xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(FConnection));
  // Stops at the last screen even if FScreen is larger, so that Screens.data stays valid.
  for (int I = 0; I < FScreen && Screens.rem > 1; ++I) xcb_screen_next(&Screens);
  // The length is in units of 32 bits: 4096 of them allow 16384 bytes.
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Property(
      xcb_get_property_reply(FConnection,
                             xcb_get_property(FConnection, 0, Screens.data->root, Atom->atom,
                                              XCB_ATOM_STRING, 0, 4096),
                             nullptr),
      &std::free);
  // A property that does not exist comes back with format 0; 8 means a string of bytes.
  if (!Property || Property->format != 8) return {};
  // The value has no terminating NUL, so its length is passed along.
  return std::string(static_cast<const char*>(xcb_get_property_value(Property.get())),
                     static_cast<size_t>(xcb_get_property_value_length(Property.get())));
}
