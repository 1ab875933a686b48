#include "TXDisplayCheck.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "MessageText.h"
#include "StartupGuard.h"

namespace {

enum class TLocalSocket { None, Accepting, Full };

// What a client of the local socket of display Number meets, tried as libxcb
// tries it (the abstract name first, then the file) without blocking: a
// listen queue that is full, which libxcb's blocking connect would wait on
// for ever, is told apart from a server that accepts. The connection is
// kept until the check's own is made: a server started without -noreset
// resets when its last client leaves, and this one would be the last.
class TLocalProbe {
 public:
  explicit TLocalProbe(int Number) {
    const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Number);
    for (const size_t Offset : {1U, 0U}) {
      FFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (FFd == -1) return;
      sockaddr_un Address{};
      Address.sun_family = AF_UNIX;
      std::memcpy(Address.sun_path + Offset, Path.c_str(), Path.size() + 1);
      // An abstract name is its leading NUL and the path, a file's path
      // ends with a NUL: the same length either way.
      const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Path.size() + 1);
      const int Result = connect(FFd, reinterpret_cast<const sockaddr*>(&Address), Length);
      const int Error = errno;
      if (Result == 0) {
        FState = TLocalSocket::Accepting;
        return;
      }
      close(std::exchange(FFd, -1));
      if (Error == EAGAIN) {
        FState = TLocalSocket::Full;
        return;
      }
    }
  }
  ~TLocalProbe() {
    if (FFd != -1) close(FFd);
  }
  TLocalProbe(const TLocalProbe&) = delete;
  TLocalProbe& operator=(const TLocalProbe&) = delete;

  [[nodiscard]] TLocalSocket State() const { return FState; }

 private:
  int FFd = -1;
  TLocalSocket FState = TLocalSocket::None;
};

// libxcb writes a server's refusal reason to stderr, raw, and keeps nothing
// of it: while it connects, stderr is a memory file, and what it wrote is
// read back to be escaped. Start-up's own lines go to stderr meanwhile.
class TStderrCapture {
 public:
  TStderrCapture()
      : FFile(memfd_create("x-refusal", MFD_CLOEXEC)),
        FSaved(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    if (FFile == -1 || FSaved == -1 || dup2(FFile, STDERR_FILENO) == -1) return;
    FTaken = true;
    RedirectStartupLines(FSaved);
  }
  ~TStderrCapture() {
    Release();
    if (FFile != -1) close(FFile);
    if (FSaved != -1) close(FSaved);
  }
  TStderrCapture(const TStderrCapture&) = delete;
  TStderrCapture& operator=(const TStderrCapture&) = delete;

  // Gives stderr back; what was written meanwhile.
  std::string Release() {
    if (!std::exchange(FTaken, false)) return {};
    dup2(FSaved, STDERR_FILENO);
    RedirectStartupLines(-1);
    std::string Text(4096, '\0');
    const ssize_t Read = pread(FFile, Text.data(), Text.size(), 0);
    Text.resize(Read > 0 ? static_cast<size_t>(Read) : 0);
    return Text;
  }

 private:
  int FFile;
  int FSaved;
  bool FTaken = false;
};

// The screen as DISPLAY writes it, for the line: libxcb's number is an int.
std::string ScreenText(std::string_view Display) {
  const size_t Colon = Display.rfind(':');
  const size_t Dot = Display.find('.', Colon == std::string_view::npos ? 0 : Colon);
  return Dot == std::string_view::npos ? "0" : std::string(Display.substr(Dot + 1));
}

// The root window's STRING property Name, read on Connection.
std::string RootProperty(xcb_connection_t* Connection, xcb_window_t Root, std::string_view Name) {
  const xcb_intern_atom_cookie_t AtomCookie =
      xcb_intern_atom(Connection, 1, static_cast<uint16_t>(Name.size()), Name.data());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Atom(
      xcb_intern_atom_reply(Connection, AtomCookie, nullptr), &std::free);
  if (!Atom || Atom->atom == XCB_ATOM_NONE) return {};
  const xcb_get_property_cookie_t Cookie =
      xcb_get_property(Connection, 0, Root, Atom->atom, XCB_ATOM_STRING, 0, 4096);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Property(
      xcb_get_property_reply(Connection, Cookie, nullptr), &std::free);
  if (!Property || Property->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(Property.get())),
          static_cast<size_t>(xcb_get_property_value_length(Property.get()))};
}

}  // namespace

TXDisplayCheck::~TXDisplayCheck() {
  if (FConnection != nullptr) xcb_disconnect(FConnection);
}

std::string TXDisplayCheck::Open(const std::string& Display) {
  if (Display.empty()) return "DISPLAY is not set";
  std::string CannotOpen = "cannot open the X display " + Quoted(Display);
  char* Host = nullptr;
  int Number = 0;
  int Screen = 0;
  if (xcb_parse_display(Display.c_str(), &Host, &Number, &Screen) == 0) return CannotOpen;
  const std::string HostName = Host;
  std::free(Host);
  const bool IsLocal = HostName.empty() || HostName == "unix";
  const std::unique_ptr<TLocalProbe> Probe =
      IsLocal ? std::make_unique<TLocalProbe>(Number) : nullptr;
  const TLocalSocket Local = Probe ? Probe->State() : TLocalSocket::None;
  if (Local == TLocalSocket::Full) {
    return CannotOpen + ": its listen queue is full (the server accepts no one)";
  }
  const std::string Named = "the X display " + Quoted(Display);
  TStderrCapture Capture;
  FConnection = xcb_connect(Display.c_str(), nullptr);
  std::string Written = Capture.Release();
  // libxcb ends the reason with a newline of its own.
  if (Written.ends_with('\n')) Written.pop_back();
  if (xcb_connection_has_error(FConnection) != 0) {
    xcb_disconnect(std::exchange(FConnection, nullptr));
    if (!Written.empty()) return Named + " refused the connection: " + Quoted(Written);
    if (Local == TLocalSocket::Accepting) return Named + " closed the connection";
    return CannotOpen;
  }
  const xcb_setup_t* Setup = xcb_get_setup(FConnection);
  xcb_screen_iterator_t Roots = xcb_setup_roots_iterator(Setup);
  if (Screen < 0 || Screen >= Roots.rem) return Named + " has no screen " + ScreenText(Display);
  for (int I = 0; I < Screen; ++I) xcb_screen_next(&Roots);
  FAccessibilityBus = RootProperty(FConnection, Roots.data->root, "AT_SPI_BUS");
  switch (xcb_connection_has_error(FConnection)) {
    case 0:
      return {};
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return Named + " sent a reply too big to take in";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return Named + " sent what its protocol does not allow";
    default:
      return Named + " closed the connection";
  }
}
