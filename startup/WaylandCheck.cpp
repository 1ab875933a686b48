#include "WaylandCheck.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "MessageText.h"

namespace {

using TClock = std::chrono::steady_clock;

// libwayland-client says a compositor's error only to its log, which by
// default goes to stderr as it is: kept here while the check runs.
std::string Logged;

void KeepLog(const char* Format, va_list Arguments) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Arguments);
  Logged += Text;
}

// What the library logs later (Qt's own connection), on one line of its own.
void WriteLog(const char* Format, va_list Arguments) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Arguments);
  std::string Line = Text;
  while (!Line.empty() && Line.back() == '\n') Line.pop_back();
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Shortened(Line).c_str());
}

// The text of a wl_display.error as the library logs it:
// "wl_display@1: error 0: TEXT\n".
std::string ErrorText(const std::string& Log) {
  const size_t Error = Log.find(": error ");
  const size_t Colon = Error == std::string::npos ? Error : Log.find(": ", Error + 8);
  if (Colon == std::string::npos) return {};
  std::string Text = Log.substr(Colon + 2);
  if (!Text.empty() && Text.back() == '\n') Text.pop_back();
  return Text;
}

struct TDisplayRelease {
  void operator()(wl_display* Display) const { wl_display_disconnect(Display); }
};
struct TProxyRelease {
  void operator()(void* Proxy) const { wl_proxy_destroy(static_cast<wl_proxy*>(Proxy)); }
};
using TProxy = std::unique_ptr<void, TProxyRelease>;

void OnDone(void* Data, wl_callback* /*Callback*/, uint32_t /*Serial*/) {
  *static_cast<bool*>(Data) = true;
}
const wl_callback_listener SyncListener = {OnDone};

// The first event a compositor sends is for one of the check's objects:
// the display (1), the registry (2) or the sync's callback (3), and an event
// is at least its 8-byte header, in whole 4-byte words. Looked at before
// the library reads it, which skips events for objects it does not know.
bool StartsLikeWayland(int Fd) {
  uint32_t Header[2] = {};
  if (recv(Fd, Header, sizeof Header, MSG_PEEK | MSG_DONTWAIT) != sizeof Header) return true;
  const uint32_t Size = Header[1] >> 16;
  return Header[0] >= 1 && Header[0] <= 3 && Size >= sizeof Header && Size % 4 == 0;
}

std::string SocketPath(std::string& Problem) {
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  std::string Path = Name != nullptr ? Name : "wayland-0";
  if (Path.empty() || Path[0] != '/') {
    const char* RuntimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (RuntimeDir == nullptr || *RuntimeDir == '\0') {
      Problem = "XDG_RUNTIME_DIR is not set";
      return {};
    }
    Path = std::string(RuntimeDir) + "/" + Path;
  }
  if (Path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    Problem = "the socket path " + Quoted(Path) + " is too long";
  }
  return Path;
}

// A connected socket, or -1 with Problem saying why. A Unix socket's
// connect does not wait: EAGAIN is a full listen queue, where the library's
// own connect would wait for ever.
int Connected(const std::string& Path, std::string& Problem) {
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
  const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (Fd == -1) {
    Problem = "cannot connect to " + Quoted(Path) + ": " + std::strerror(errno);
    return -1;
  }
  if (connect(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0) return Fd;
  const int Error = errno;
  close(Fd);
  Problem = Error == EAGAIN ? "the compositor at " + Quoted(Path) +
                                  " takes no connection: its listen queue is full"
                            : "no compositor at " + Quoted(Path) + ": " + std::strerror(Error);
  return -1;
}

// How the connection failed, once the library says it has: a protocol
// error (whose errno follows its code) is the compositor's refusal, in its
// own words.
std::string Failure(wl_display* Display) {
  const int Error = wl_display_get_error(Display);
  if (const std::string Text = ErrorText(Logged); !Text.empty()) return "refused: " + Quoted(Text);
  if (Error == EPIPE || Error == ECONNRESET) return "closed the connection";
  if (Error == ENOMEM || Error == EMFILE || Error == ENFILE) {
    return std::string("could not be asked: ") + std::strerror(Error);
  }
  return "spoke no Wayland";
}

// Waits for the sync's answer; empty when it came.
std::string RoundTrip(wl_display* Display, const bool& Done, TClock::time_point Deadline,
                      std::chrono::milliseconds Budget) {
  const int Fd = wl_display_get_fd(Display);
  bool Judged = false;
  while (!Done) {
    while (wl_display_prepare_read(Display) != 0) {
      if (wl_display_dispatch_pending(Display) < 0) return Failure(Display);
    }
    if (Done) {
      wl_display_cancel_read(Display);
      break;
    }
    const bool Flushed = wl_display_flush(Display) >= 0;
    if (!Flushed && errno != EAGAIN) {
      wl_display_cancel_read(Display);
      return Failure(Display);
    }
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now());
    pollfd Poll{Fd, static_cast<short>(POLLIN | (Flushed ? 0 : POLLOUT)), 0};
    if (Left.count() <= 0 || poll(&Poll, 1, static_cast<int>(Left.count())) <= 0) {
      wl_display_cancel_read(Display);
      char Seconds[32];
      std::snprintf(Seconds, sizeof Seconds, "%.1f s", static_cast<double>(Budget.count()) / 1000);
      return std::string("did not answer in ") + Seconds;
    }
    if ((Poll.revents & POLLIN) == 0) {
      wl_display_cancel_read(Display);
      continue;
    }
    if (!Judged) {
      Judged = true;
      if (!StartsLikeWayland(Fd)) {
        wl_display_cancel_read(Display);
        return "spoke no Wayland";
      }
    }
    if (wl_display_read_events(Display) < 0 || wl_display_dispatch_pending(Display) < 0) {
      return Failure(Display);
    }
  }
  return {};
}

}  // namespace

std::string WaylandCheck(TClock::time_point Deadline, std::chrono::milliseconds Budget) {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return {};
  std::string Problem;
  const std::string Path = SocketPath(Problem);
  if (!Problem.empty()) return Problem;
  const int Fd = Connected(Path, Problem);
  if (Fd == -1) return Problem;
  Logged.clear();
  wl_log_set_handler_client(KeepLog);
  // The library closes Fd, when it fails too.
  const std::unique_ptr<wl_display, TDisplayRelease> Display(wl_display_connect_to_fd(Fd));
  if (!Display) {
    wl_log_set_handler_client(WriteLog);
    return "cannot connect to " + Quoted(Path) + ": " + std::strerror(errno);
  }
  bool Done = false;
  std::string Outcome;
  {
    const TProxy Registry(wl_display_get_registry(Display.get()));
    const TProxy Sync(wl_display_sync(Display.get()));
    if (!Registry || !Sync) {
      Outcome = std::string("could not be asked: ") + std::strerror(ENOMEM);
    } else {
      wl_callback_add_listener(static_cast<wl_callback*>(Sync.get()), &SyncListener, &Done);
      Outcome = RoundTrip(Display.get(), Done, Deadline, Budget);
    }
  }
  wl_log_set_handler_client(WriteLog);
  return Outcome.empty() ? Outcome : "the compositor at " + Quoted(Path) + " " + Outcome;
}
