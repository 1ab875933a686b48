/*
 * Makes the first Wayland round trip on a socket of its own before Qt does, and puts each way it
 * can fail into words for one line. The path is worked out from the environment, connected without
 * blocking, and the socket handed to a TWaylandParty, which is asked once and polled until
 * Deadline. The first two steps report through Problem, which they fill only on failure. A party
 * that answered goes on to the liveness watch.
 */
#include "WaylandCheck.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DescriptorCheck.h"
#include "Liveness.h"
#include "MessageText.h"
#include "TWaylandParty.h"

namespace {

using TClock = std::chrono::steady_clock;

std::string SocketPath(std::string& Problem) {
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  std::string Path = Name != nullptr ? Name : "wayland-0";
  if (Path.empty() || Path[0] != '/') {
    const char* RuntimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (RuntimeDir == nullptr || *RuntimeDir == '\0') {
      Problem = "XDG_RUNTIME_DIR is not set";
      return {};
    }
    // For example, wayland-0 with XDG_RUNTIME_DIR at /run/user/1000 gives
    // /run/user/1000/wayland-0.
    Path = std::string(RuntimeDir) + "/" + Path;
  }
  // sun_path must hold the ending NUL too, so a path exactly as long as the array is already too
  // long. Connected copies size() + 1 bytes and relies on this.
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
  // Kept before close, which may overwrite errno.
  const int Error = errno;
  close(Fd);
  Problem = Error == EAGAIN ? "the compositor at " + Quoted(Path) +
                                  " takes no connection: its listen queue is full"
                            : "no compositor at " + Quoted(Path) + ": " + std::strerror(Error);
  return -1;
}

// Waits for the first round trip's answer; empty when it came.
std::string RoundTrip(TWaylandParty& Party, TClock::time_point Deadline,
                      std::chrono::milliseconds Budget) {
  if (!Party.Ask()) return Party.Problem().empty() ? "could not be asked" : Party.Problem();
  for (;;) {
    const TAnswer Answer = Party.Poll();
    if (Answer == TAnswer::Answered) return {};
    if (Answer == TAnswer::Failed) return Party.Problem();
    // Rounded up: 0.4 ms cut down to 0 would end the wait before Deadline.
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now());
    pollfd Ready{Party.Fd(), POLLIN, 0};
    if (Left.count() <= 0 || poll(&Ready, 1, static_cast<int>(Left.count())) <= 0) {
      // Budget only words the message; Deadline is what ends the wait.
      char Seconds[32];
      std::snprintf(Seconds, sizeof Seconds, "%.1f s", static_cast<double>(Budget.count()) / 1000);
      return std::string("did not answer in ") + Seconds;
    }
  }
}

}  // namespace

std::string WaylandCheck(TClock::time_point Deadline, std::chrono::milliseconds Budget) {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return {};
  std::string Problem;
  const std::string Path = SocketPath(Problem);
  if (!Problem.empty()) return Problem;
  const int Fd = Connected(Path, Problem);
  if (Fd == -1) return Problem;
  // On before the party exists and off once the round trip is over, so that a refusal logged in
  // between is kept for Problem.
  TWaylandParty::KeepLog(true);
  auto Party = std::make_shared<TWaylandParty>(Fd);
  const std::string Outcome = RoundTrip(*Party, Deadline, Budget);
  TWaylandParty::KeepLog(false);
  // Qt waits on the compositor from here to the first frame; where
  // descriptors are scarce the connection is Qt's to have.
  if (Outcome.empty() && !DescriptorsAreScarce()) WatchParty(std::move(Party));
  return Outcome.empty() ? Outcome : "the compositor at " + Quoted(Path) + " " + Outcome;
}
