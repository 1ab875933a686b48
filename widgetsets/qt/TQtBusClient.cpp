/*
 * Holds one short D-Bus conversation over a unix socket and reports how far it got. Ask() runs the
 * steps in order: Connect() leaves a socket in FFd, Authenticate() trades one line each way, then
 * BEGIN and the marshalled calls go out together and replies are matched to calls by serial.
 * Send() and Receive() do the transfers, both waiting in Wait(), and Receive() gathers bytes in
 * FInput, from which the authentication line and then whole messages are taken. The first outcome
 * other than Answered ends the conversation.
 */
#include "TQtBusClient.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The longest line a bus sends while authenticating is "OK" and a 32-digit
// GUID, or a list of mechanisms; a longer one is no bus talking.
constexpr size_t MaxAuthLine = 512;

// Bytes from 0x80 up fail whether char is signed or not: negative ones fall below 0x20, the others
// lie above 0x7e.
bool Printable(std::string_view Line) {
  return std::all_of(Line.begin(), Line.end(), [](char C) { return C >= 0x20 && C < 0x7f; });
}

// What a client says to authenticate with the EXTERNAL mechanism: its
// user id in decimal, each digit as two hex digits; a NUL byte first.
std::string AuthRequest() {
  static constexpr std::string_view Hex = "0123456789abcdef";
  // User id 1000 gives the digits 31303030 after the mechanism's name.
  std::string Request(1, '\0');
  Request += "AUTH EXTERNAL ";
  for (const char Digit : std::to_string(getuid())) {
    const auto Byte = static_cast<unsigned char>(Digit);
    Request += Hex[Byte >> 4U];
    Request += Hex[Byte & 15U];
  }
  return Request + "\r\n";
}

}  // namespace

TQtBusClient::~TQtBusClient() {
  if (FFd != -1) close(FFd);
}

bool TQtBusClient::Wait(short Events) const {
  while (true) {
    // Rounded up, so that a last 0.4 ms is waited for as 1 ms, not taken as expired. Worked out
    // anew after a signal interrupts poll.
    const auto Left =
        std::chrono::ceil<std::chrono::milliseconds>(FDeadline - std::chrono::steady_clock::now());
    if (Left.count() <= 0) return false;
    pollfd Poll{FFd, Events, 0};
    const int Ready = poll(&Poll, 1, static_cast<int>(Left.count()));
    if (Ready > 0) return true;
    if (Ready == -1 && errno != EINTR) return true;  // the next call says what is wrong
  }
}

bool TQtBusClient::Connect(const std::vector<TBusSocket>& Sockets) {
  for (const TBusSocket& Socket : Sockets) {
    FFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FFd == -1) return false;
    // A listening unix socket whose backlog is full makes connect wait
    // (EAGAIN): the bus took it and has not answered.
    if (connect(FFd, reinterpret_cast<const sockaddr*>(&Socket.Address), Socket.Length) == 0 ||
        errno == EAGAIN || errno == EINPROGRESS) {
      return true;
    }
    // Reset with the close, or the destructor would close the descriptor a second time after the
    // last socket fails.
    close(FFd);
    FFd = -1;
  }
  return false;
}

TBusOutcome TQtBusClient::Send(const std::string& Data) {
  size_t Sent = 0;
  while (Sent < Data.size()) {
    if (!Wait(POLLOUT)) return TBusOutcome::Silent;
    // MSG_NOSIGNAL makes a closed peer an error here, not a SIGPIPE that ends the program. A
    // partial write goes on from Sent.
    const ssize_t Wrote = send(FFd, Data.data() + Sent, Data.size() - Sent, MSG_NOSIGNAL);
    if (Wrote > 0) {
      Sent += static_cast<size_t>(Wrote);
    } else if (Wrote == -1 && errno != EAGAIN && errno != EINTR) {
      return TBusOutcome::Closed;
    }
  }
  // Here Answered means only that all of Data was handed to the socket.
  return TBusOutcome::Answered;
}

TBusOutcome TQtBusClient::Receive(TBusOutcome OnTimeOut) {
  while (true) {
    if (!Wait(POLLIN)) return OnTimeOut;
    char Chunk[8192];
    const ssize_t Got = recv(FFd, Chunk, sizeof Chunk, 0);
    if (Got > 0) {
      FInput.append(Chunk, static_cast<size_t>(Got));
      return TBusOutcome::Answered;
    }
    if (Got == 0 || (errno != EAGAIN && errno != EINTR)) return TBusOutcome::Closed;
  }
}

TBusOutcome TQtBusClient::Authenticate() {
  if (const TBusOutcome Sent = Send(AuthRequest()); Sent != TBusOutcome::Answered) return Sent;
  size_t End = 0;
  while ((End = FInput.find("\r\n")) == std::string::npos) {
    if (FInput.size() > MaxAuthLine) return TBusOutcome::NotDBus;
    // A deadline that passes after "OK 12" is Slow; with nothing received it is Silent.
    const TBusOutcome Got = Receive(FInput.empty() ? TBusOutcome::Silent : TBusOutcome::Slow);
    if (Got != TBusOutcome::Answered) return Got;
  }
  const std::string Line = FInput.substr(0, End);
  // Bytes after the line stay in FInput for TakeMessage().
  FInput.erase(0, End + 2);
  // The length is tested again because one chunk can bring an overlong line together with its end.
  if (End > MaxAuthLine || !Printable(Line)) return TBusOutcome::NotDBus;
  if (Line.starts_with("REJECTED")) return TBusOutcome::Refused;
  if (!Line.starts_with("OK ")) return TBusOutcome::NotDBus;
  return TBusOutcome::Answered;
}

TBusResult TQtBusClient::Ask(const std::vector<TBusSocket>& Sockets,
                             const std::vector<TBusCall>& Calls) {
  TBusResult Result;
  if (!Connect(Sockets)) return Result;
  Result.Outcome = Authenticate();
  if (Result.Outcome != TBusOutcome::Answered) return Result;
  std::string Out = "BEGIN\r\n";
  // Serials count from 1, since D-Bus forbids 0: the reply to serial 3 belongs in Replies[2].
  for (size_t I = 0; I < Calls.size(); ++I)
    Out += MarshalCall(Calls[I], static_cast<uint32_t>(I + 1));
  Result.Outcome = Send(Out);
  // The bus has already spoken by now, so a deadline met while sending counts against the calls.
  if (Result.Outcome == TBusOutcome::Silent) Result.Outcome = TBusOutcome::Unanswered;
  std::vector<std::optional<TBusReply>> Replies(Calls.size());
  size_t Waiting = Calls.size();
  while (Result.Outcome == TBusOutcome::Answered && Waiting > 0) {
    std::optional<TBusReply> Reply;
    const TBusParse Parsed = TakeMessage(FInput, Reply);
    if (Parsed == TBusParse::Malformed) {
      Result.Outcome = TBusOutcome::NotDBus;
    } else if (Parsed == TBusParse::Incomplete) {
      Result.Outcome = Receive(TBusOutcome::Unanswered);
    } else if (Reply && Reply->ReplySerial <= Calls.size() && !Replies[Reply->ReplySerial - 1]) {
      Replies[Reply->ReplySerial - 1] = std::move(Reply);
      --Waiting;
    }
  }
  if (Result.Outcome == TBusOutcome::Unanswered) {
    // With calls 1 and 3 answered, this names the second.
    const auto First = std::find(Replies.begin(), Replies.end(), std::nullopt);
    Result.Unanswered = Calls[static_cast<size_t>(First - Replies.begin())].Member;
  }
  if (Result.Outcome == TBusOutcome::Answered) {
    // Waiting reached 0, so each slot holds a reply.
    for (auto& Reply : Replies) Result.Replies.push_back(std::move(*Reply));
  }
  return Result;
}
