/*
 * Speaks the first step of D-Bus authentication over a plain non-blocking Unix socket, so that
 * poll bounds the waiting. BusHandshake walks the entries of the address, SocketOf turns each into
 * a socket address with the help of AddressValue, and entries that give none or refuse the
 * connection are passed over. The first entry that gets past connect decides the result.
 */
#include "QtBusHandshake.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The value of Key in one entry of a D-Bus address ("unix:path=/run/bus,
// guid=..."), its %XX escapes undone.
std::optional<std::string> AddressValue(std::string_view Entry, std::string_view Key) {
  // Without a colon, find gives npos, and npos + 1 wraps to 0, so nothing is removed.
  Entry.remove_prefix(std::min(Entry.find(':') + 1, Entry.size()));
  while (!Entry.empty()) {
    const std::string_view Pair = Entry.substr(0, Entry.find(','));
    Entry.remove_prefix(std::min(Pair.size() + 1, Entry.size()));
    // The '=' must follow at once, or a longer key that merely begins with Key would match.
    if (!Pair.starts_with(Key) || Pair.size() <= Key.size() || Pair[Key.size()] != '=') continue;
    std::string Value;
    for (size_t I = Key.size() + 1; I < Pair.size(); ++I) {
      unsigned Byte = 0;
      // Only a % with two hex digits after it is an escape: %2f becomes '/'. Any other % is kept
      // as it stands.
      if (Pair[I] == '%' && I + 2 < Pair.size() &&
          std::from_chars(&Pair[I + 1], &Pair[I + 3], Byte, 16).ptr == &Pair[I + 3]) {
        Value += static_cast<char>(Byte);
        I += 2;
      } else {
        Value += Pair[I];
      }
    }
    return Value;
  }
  return std::nullopt;
}

struct TSocketAddress {
  sockaddr_un Address{};
  socklen_t Length = 0;
};

// The socket that one entry of a D-Bus address names, for the kinds a
// client connects to; empty for other kinds (tcp, say), which are left to Qt.
std::optional<TSocketAddress> SocketOf(std::string_view Entry) {
  if (!Entry.starts_with("unix:")) return std::nullopt;
  TSocketAddress Socket;
  sockaddr_un& Address = Socket.Address;
  Address.sun_family = AF_UNIX;
  std::string Path;
  size_t Offset = 0;
  if (const auto Named = AddressValue(Entry, "path")) {
    Path = *Named;
  } else if (const auto Abstract = AddressValue(Entry, "abstract")) {
    Path = *Abstract;
    Offset = 1;  // a leading NUL names the abstract namespace
  } else if (AddressValue(Entry, "runtime") == "yes" && std::getenv("XDG_RUNTIME_DIR") != nullptr) {
    Path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/bus";
  } else {
    return std::nullopt;
  }
  // One byte stays free for the terminating NUL: with the 108 bytes Linux has here, a path may
  // have 107. The zeroed Address already supplies that NUL and the abstract name's leading one.
  if (Path.empty() || Offset + Path.size() >= sizeof Address.sun_path) return std::nullopt;
  std::memcpy(Address.sun_path + Offset, Path.data(), Path.size());
  // An abstract name is as long as it is, with no terminating NUL.
  Socket.Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Offset + Path.size() +
                                         (Offset == 0 ? 1 : 0));
  return Socket;
}

}  // namespace

TBusAnswer BusHandshake(const std::string& Address, int Milliseconds) {
  size_t Start = 0;
  while (Start < Address.size()) {
    const size_t End = std::min(Address.find(';', Start), Address.size());
    const auto Socket = SocketOf(std::string_view(Address).substr(Start, End - Start));
    // Moved on before any continue, or the loop would stay on the same entry.
    Start = End + 1;
    if (!Socket) continue;
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd == -1) return TBusAnswer::Absent;
    // EAGAIN means that a listener is there but its queue is full. That counts as taken, so a
    // failing send then yields Silent, not Absent.
    if (connect(Fd, reinterpret_cast<const sockaddr*>(&Socket->Address), Socket->Length) != 0 &&
        errno != EAGAIN) {
      close(Fd);
      continue;
    }
    // The protocol wants a NUL byte first, then the user id's decimal digits in hex: 1000 is sent
    // as 31303030.
    const std::string Uid = std::to_string(getuid());
    std::string Request = std::string(1, '\0') + "AUTH EXTERNAL ";
    for (const unsigned char C : Uid) {
      static constexpr char Hex[] = "0123456789abcdef";
      Request += {Hex[C >> 4], Hex[C & 15]};
    }
    Request += "\r\n";
    pollfd Poll{Fd, POLLOUT, 0};
    // MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a SIGPIPE that ends
    // the process.
    bool Answered = poll(&Poll, 1, Milliseconds) == 1 &&
                    send(Fd, Request.data(), Request.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(Request.size());
    Poll = {Fd, POLLIN, 0};
    // The reply is not read; a hang-up also wakes poll and counts as an answer.
    Answered = Answered && poll(&Poll, 1, Milliseconds) == 1;
    close(Fd);
    return Answered ? TBusAnswer::Answered : TBusAnswer::Silent;
  }
  return TBusAnswer::Absent;
}

