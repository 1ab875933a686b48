#include "BusConnection.h"

#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>

void TBusRelease::operator()(sd_bus* Bus) const { sd_bus_close_unref(Bus); }

namespace {

// A connected socket, or -1 with Outcome saying why. A Unix socket's
// connect does not wait when it cannot be taken at once: EAGAIN is a full
// listen queue, where a blocking client (libdbus) would wait for ever.
int Connected(const TBusSocket& Bus, TBusOutcome& Outcome) {
  const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (Fd == -1) {
    Outcome = errno == EMFILE || errno == ENFILE ? TBusOutcome::NoDescriptors : TBusOutcome::Absent;
    return -1;
  }
  if (connect(Fd, reinterpret_cast<const sockaddr*>(&Bus.Address), Bus.Length) == 0) return Fd;
  Outcome = errno == EAGAIN ? TBusOutcome::QueueFull : TBusOutcome::Absent;
  close(Fd);
  return -1;
}

}  // namespace

TBus StartBus(const std::vector<TBusSocket>& Sockets, TBusOutcome& Outcome) {
  for (const TBusSocket& Socket : Sockets) {
    Outcome = TBusOutcome::Absent;
    const int Fd = Connected(Socket, Outcome);
    if (Fd == -1 && Outcome == TBusOutcome::Absent) continue;
    if (Fd == -1) return nullptr;
    sd_bus* Made = nullptr;
    if (const int Error = sd_bus_new(&Made); Error < 0) {
      close(Fd);
      Outcome = BusFailure(Error);
      return nullptr;
    }
    TBus Bus(Made);
    // sd-bus owns the socket from here, and closes it with the bus.
    int Set = sd_bus_set_fd(Bus.get(), Fd, Fd);
    if (Set < 0) close(Fd);
    if (Set >= 0) Set = sd_bus_negotiate_fds(Bus.get(), 0);
    if (Set >= 0) Set = sd_bus_set_bus_client(Bus.get(), 1);
    if (Set >= 0) Set = sd_bus_start(Bus.get());
    if (Set < 0) {
      Outcome = BusFailure(Set);
      return nullptr;
    }
    return Bus;
  }
  Outcome = TBusOutcome::Absent;
  return nullptr;
}

TBusOutcome BusFailure(int Error) {
  switch (-Error) {
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN:
    case ESHUTDOWN:
      return TBusOutcome::Closed;
    case EPERM:
    case EACCES:
      return TBusOutcome::Refused;
    case EMFILE:
    case ENFILE:
      return TBusOutcome::NoDescriptors;
    // sd-bus's read fails so when descriptors it did not negotiate came
    // with the bytes it read, past what a peek saw (TBusClient).
    case EIO:
      return TBusOutcome::PassedDescriptors;
    default:
      return TBusOutcome::NotDBus;
  }
}
