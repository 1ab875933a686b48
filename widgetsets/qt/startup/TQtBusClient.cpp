#include "TQtBusClient.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace {

using TResult = TQtWireSocket::TResult;

// The longest line a bus sends while authenticating is "OK" and a 32-digit
// GUID, or a list of mechanisms; a longer one is no bus talking.
constexpr size_t MaxAuthLine = 512;

bool Printable(std::string_view Line) {
  return std::all_of(Line.begin(), Line.end(), [](char C) { return C >= 0x20 && C < 0x7f; });
}

// What a client says to authenticate with the EXTERNAL mechanism: its
// user id in decimal, each digit as two hex digits; a NUL byte first.
std::string AuthRequest() {
  static constexpr std::string_view Hex = "0123456789abcdef";
  std::string Request(1, '\0');
  Request += "AUTH EXTERNAL ";
  for (const char Digit : std::to_string(getuid())) {
    const auto Byte = static_cast<unsigned char>(Digit);
    Request += Hex[Byte >> 4U];
    Request += Hex[Byte & 15U];
  }
  return Request + "\r\n";
}

// A wait that failed: TimedOut is given as OnTimeOut.
TBusOutcome Failed(TResult Result, TBusOutcome OnTimeOut) {
  return Result == TResult::TimedOut ? OnTimeOut : TBusOutcome::Closed;
}

}  // namespace

TBusOutcome TQtBusClient::Authenticate(TQtWireSocket& Socket) {
  if (const TResult Sent = Socket.Send(AuthRequest()); Sent != TResult::Done) {
    return Failed(Sent, TBusOutcome::Silent);
  }
  // A byte at a time: what follows the line is the bus's, after BEGIN.
  std::string Line;
  while (!Line.ends_with("\r\n")) {
    if (Line.size() > MaxAuthLine) return TBusOutcome::NotDBus;
    char Byte = 0;
    if (const TResult Got = Socket.Receive(&Byte, 1); Got != TResult::Done) {
      return Failed(Got, Line.empty() ? TBusOutcome::Silent : TBusOutcome::Slow);
    }
    Line += Byte;
  }
  Line.resize(Line.size() - 2);
  if (!Printable(Line)) return TBusOutcome::NotDBus;
  if (Line.starts_with("REJECTED")) return TBusOutcome::Refused;
  return Line.starts_with("OK ") ? TBusOutcome::Answered : TBusOutcome::NotDBus;
}

TBusResult TQtBusClient::Answers(TQtWireSocket& Socket, const std::vector<TBusCall>& Calls) {
  TBusResult Result;
  std::vector<std::optional<TBusReply>> Replies(Calls.size());
  size_t Waiting = Calls.size();
  std::string Message;
  while (Waiting > 0) {
    Message.clear();
    TResult Got = Socket.ReceiveInto(Message, BusMessageStart);
    const size_t Length = Got == TResult::Done ? BusMessageLength(Message) : 0;
    if (Got == TResult::Done && Length == 0) {
      Result.Outcome = TBusOutcome::NotDBus;
      return Result;
    }
    if (Got == TResult::Done) Got = Socket.ReceiveInto(Message, Length - BusMessageStart);
    if (Got != TResult::Done) {
      Result.Outcome = Failed(Got, TBusOutcome::Unanswered);
      const auto First = std::find(Replies.begin(), Replies.end(), std::nullopt);
      Result.Unanswered = Calls[static_cast<size_t>(First - Replies.begin())].Member;
      return Result;
    }
    std::optional<TBusReply> Reply;
    if (TakeMessage(Message, Reply) != TBusParse::Message) {
      Result.Outcome = TBusOutcome::NotDBus;
      return Result;
    }
    if (Reply && Reply->ReplySerial <= Calls.size() && !Replies[Reply->ReplySerial - 1]) {
      Replies[Reply->ReplySerial - 1] = std::move(Reply);
      --Waiting;
    }
  }
  Result.Outcome = TBusOutcome::Answered;
  // Each is there: the loop above ends once none is waiting.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
  for (auto& Reply : Replies) Result.Replies.push_back(std::move(*Reply));
  return Result;
}

TBusResult TQtBusClient::Ask(const std::vector<TBusSocket>& Sockets,
                             const std::vector<TBusCall>& Calls) {
  for (const TBusSocket& Bus : Sockets) {
    TQtWireSocket Socket(FDeadline);
    const TResult Connected =
        Socket.Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&Bus.Address), Bus.Length);
    // A listening socket whose backlog is full keeps the client waiting:
    // the bus took it and has not answered.
    if (Connected == TResult::TimedOut) return {TBusOutcome::Silent, {}, {}};
    if (Connected != TResult::Done) continue;
    TBusResult Result;
    Result.Outcome = Authenticate(Socket);
    if (Result.Outcome != TBusOutcome::Answered) return Result;
    std::string Out = "BEGIN\r\n";
    for (size_t I = 0; I < Calls.size(); ++I) {
      Out += MarshalCall(Calls[I], static_cast<uint32_t>(I + 1));
    }
    if (const TResult Sent = Socket.Send(Out); Sent != TResult::Done) {
      return {Failed(Sent, TBusOutcome::Unanswered), Calls.empty() ? "" : Calls[0].Member, {}};
    }
    return Answers(Socket, Calls);
  }
  return {};
}
