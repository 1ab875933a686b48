/*
 * Carries a non-blocking stream socket through connect, send and receive, with each wait going
 * through Wait, which measures what is left until the one FDeadline. Connect comes first, once per
 * object, since it fills the FFd that the other calls use. System errors are kept in FError, and
 * callers pass that to Describe along with the result to get the text of a message.
 */
#include "TQtWireSocket.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

TQtWireSocket::~TQtWireSocket() {
  if (FFd != -1) close(FFd);
}

bool TQtWireSocket::Wait(short Events) {
  for (;;) {
    // Rounded up, so that 0.4 ms left still polls for 1 ms instead of counting as expired.
    const auto Left =
        std::chrono::ceil<std::chrono::milliseconds>(FDeadline - std::chrono::steady_clock::now());
    if (Left.count() <= 0) return false;
    pollfd Poll{FFd, Events, 0};
    const int Ready = poll(&Poll, 1, static_cast<int>(Left.count()));
    // A hang-up or socket error also counts as ready; the send or recv that follows then reports
    // it.
    if (Ready > 0) return true;
    if (Ready < 0 && errno != EINTR) return false;
  }
}

TQtWireSocket::TResult TQtWireSocket::Connect(int Family, const sockaddr* Address,
                                              socklen_t Length) {
  FFd = socket(Family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (FFd == -1) {
    FError = errno;
    return TResult::Failed;
  }
  if (connect(FFd, Address, Length) == 0) return TResult::Done;
  if (errno != EINPROGRESS && errno != EAGAIN) {
    FError = errno;
    // Shortages of descriptors or memory are Failed; other errors are Refused, on which
    // TQtXConnection goes on to its next address.
    return errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS
               ? TResult::Failed
               : TResult::Refused;
  }
  if (!Wait(POLLOUT)) return TResult::TimedOut;
  socklen_t Size = sizeof FError;
  // SO_ERROR yields how the pending connect ended, 0 meaning connected.
  if (getsockopt(FFd, SOL_SOCKET, SO_ERROR, &FError, &Size) != 0) FError = errno;
  return FError == 0 ? TResult::Done : TResult::Refused;
}

TQtWireSocket::TResult TQtWireSocket::Send(std::string_view Bytes) {
  while (!Bytes.empty()) {
    if (!Wait(POLLOUT)) return TResult::TimedOut;
    // MSG_NOSIGNAL: a server that has gone is a result, not a SIGPIPE.
    const ssize_t Sent = send(FFd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
    if (Sent < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      FError = errno;
      return errno == EPIPE || errno == ECONNRESET ? TResult::Closed : TResult::Failed;
    }
    Bytes.remove_prefix(static_cast<size_t>(Sent));
  }
  return TResult::Done;
}

TQtWireSocket::TResult TQtWireSocket::Receive(void* Buffer, size_t Size) {
  auto* Into = static_cast<char*>(Buffer);
  // A Size of 0 is Done without touching the socket, as for an X reply with no extra data.
  while (Size > 0) {
    if (!Wait(POLLIN)) return TResult::TimedOut;
    const ssize_t Read = recv(FFd, Into, Size, 0);
    if (Read == 0) return TResult::Closed;
    if (Read < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      FError = errno;
      return errno == ECONNRESET ? TResult::Closed : TResult::Failed;
    }
    Into += Read;
    Size -= static_cast<size_t>(Read);
  }
  return TResult::Done;
}

TQtWireSocket::TResult TQtWireSocket::ReceiveInto(std::string& Text, size_t Size) {
  const size_t Start = Text.size();
  // Text keeps its new length even when Receive fails, so its content counts only after Done.
  Text.resize(Start + Size);
  return Receive(Text.data() + Start, Size);
}

std::string TQtWireSocket::Describe(TResult Result, int Error, std::chrono::milliseconds Budget) {
  switch (Result) {
    case TResult::Done:
      return {};
    case TResult::Closed:
      return "closed the connection";
    case TResult::Garbled:
      return "sent what its protocol does not allow";
    case TResult::TimedOut: {
      char Seconds[32];
      // Two significant digits: a Budget of 1500 ms reads "1.5 s".
      std::snprintf(Seconds, sizeof Seconds, "did not answer in %.2g s",
                    static_cast<double>(Budget.count()) / 1000.0);
      return Seconds;
    }
    case TResult::Refused:
    case TResult::Failed:
      break;
  }
  return std::strerror(Error);
}
