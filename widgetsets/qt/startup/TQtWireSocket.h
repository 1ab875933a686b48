#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

// A stream socket that start-up speaks a server's protocol on itself, every
// wait bounded by one absolute deadline: a server that sends a byte now and
// then does not reset the clock. Neither xcb_connect nor libwayland-client
// can be given a time limit, and each blocks on a server that takes the
// connection and then says nothing.
class TQtWireSocket {
 public:
  using TDeadline = std::chrono::steady_clock::time_point;

  enum class TResult {
    Done,
    Refused,   // nothing took the connection; Error() says why
    Closed,    // the server closed the connection
    TimedOut,  // the deadline passed first
    Failed,    // the system refused (EMFILE, ENOMEM...); Error() says why
    Garbled,   // what the server sent is not its protocol (the caller's verdict)
  };

  explicit TQtWireSocket(TDeadline Deadline) : FDeadline(Deadline) {}
  ~TQtWireSocket();
  TQtWireSocket(const TQtWireSocket&) = delete;
  TQtWireSocket& operator=(const TQtWireSocket&) = delete;

  TResult Connect(int Family, const sockaddr* Address, socklen_t Length);
  TResult Send(std::string_view Bytes);
  // Exactly Size bytes into Buffer.
  TResult Receive(void* Buffer, size_t Size);
  // Size bytes appended to Text.
  TResult ReceiveInto(std::string& Text, size_t Size);

  int Error() const { return FError; }
  int Fd() const { return FFd; }
  // What went wrong in words: for Refused and Failed errno's text, for
  // Closed and TimedOut what the server did (TimedOut names Budget).
  static std::string Describe(TResult Result, int Error, std::chrono::milliseconds Budget);

 private:
  // Waits for Events on the socket until the deadline; false when it passed.
  bool Wait(short Events);
  TDeadline FDeadline;
  int FFd = -1;
  int FError = 0;
};
