#include "TBusClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

namespace {

using TClock = std::chrono::steady_clock;

struct TSlotRelease {
  void operator()(sd_bus_slot* Slot) const { sd_bus_slot_unref(Slot); }
};

// One call on its way: its answer once it is in.
struct TPending {
  std::unique_ptr<sd_bus_slot, TSlotRelease> Slot;
  std::optional<TBusReply> Reply;
  // sd-bus answers the calls itself with errors when the connection ends.
  bool Lost = false;
};

int OnReply(sd_bus_message* Message, void* Data, sd_bus_error* /*Error*/) {
  auto& Pending = *static_cast<TPending*>(Data);
  if (sd_bus_is_open(sd_bus_message_get_bus(Message)) <= 0) {
    Pending.Lost = true;
    return 0;
  }
  TBusReply Reply;
  Reply.Error = sd_bus_message_is_method_error(Message, nullptr) > 0;
  const char* Signature = sd_bus_message_get_signature(Message, 1);
  const char* Text = nullptr;
  if (!Reply.Error && Signature != nullptr && Signature[0] == 's' &&
      // sd-bus writes a string's address where it is given one.
      sd_bus_message_read_basic(Message, 's', static_cast<void*>(&Text)) >= 0 && Text != nullptr) {
    Reply.String = Text;
  }
  Pending.Reply = std::move(Reply);
  return 0;
}

// Whether what waits to be read carries descriptors. Looked at before
// sd-bus reads it, since sd-bus, which negotiated none, closes them and
// says only that the read failed. A peek receives them as a read would:
// they are closed here; where there is no room for them, the kernel says
// it cut the control data instead.
bool CarriesDescriptors(int Fd) {
  char Byte = 0;
  iovec Data{&Byte, 1};
  alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(int) * 8)];
  msghdr Message{};
  Message.msg_iov = &Data;
  Message.msg_iovlen = 1;
  Message.msg_control = Control;
  Message.msg_controllen = sizeof Control;
  if (recvmsg(Fd, &Message, MSG_PEEK | MSG_DONTWAIT | MSG_CMSG_CLOEXEC) <= 0) return false;
  bool Carries = (Message.msg_flags & MSG_CTRUNC) != 0;
  for (cmsghdr* Header = CMSG_FIRSTHDR(&Message); Header != nullptr;
       Header = CMSG_NXTHDR(&Message, Header)) {
    if (Header->cmsg_level != SOL_SOCKET || Header->cmsg_type != SCM_RIGHTS) continue;
    Carries = true;
    const size_t Count = (Header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t I = 0; I < Count; ++I) {
      int Passed = -1;
      std::copy_n(CMSG_DATA(Header) + I * sizeof(int), sizeof(int),
                  reinterpret_cast<unsigned char*>(&Passed));
      close(Passed);
    }
  }
  return Carries;
}

// The longest line a bus sends while authenticating is "OK" and a 32-digit
// GUID, or a list of mechanisms; a longer one is no bus talking.
constexpr size_t MaxAuthLine = 512;

// What the bus has said so far while authenticating, as a verdict:
// Answered while it may still be a bus. sd-bus waits on for the lines it
// expects and ignores the others (a rejection among them), so what it reads
// is looked at here too, up to the OK: what follows is messages, which
// sd-bus reads itself (and drops one that it cannot read).
TBusOutcome Authentication(std::string_view Said) {
  while (!Said.empty()) {
    const size_t End = Said.find("\r\n");
    const std::string_view Line = Said.substr(0, End);
    if (Line.size() > MaxAuthLine) return TBusOutcome::NotDBus;
    if (Line.starts_with("OK ")) return TBusOutcome::Answered;
    const bool Printable =
        std::all_of(Line.begin(), Line.end(), [](char C) { return C >= 0x20 && C < 0x7f; });
    if (!Printable) return TBusOutcome::NotDBus;
    if (End == std::string_view::npos) return TBusOutcome::Answered;
    if (Line.starts_with("REJECTED")) return TBusOutcome::Refused;
    if (Line != "DATA" && !Line.starts_with("DATA ") && !Line.starts_with("ERROR") &&
        Line != "AGREE_UNIX_FD") {
      return TBusOutcome::NotDBus;
    }
    Said.remove_prefix(End + 2);
  }
  return TBusOutcome::Answered;
}

// What waits to be read, without reading it.
std::string Waiting(int Fd) {
  char Bytes[1024];
  const ssize_t Got = recv(Fd, Bytes, sizeof Bytes, MSG_PEEK | MSG_DONTWAIT);
  return Got > 0 ? std::string(Bytes, static_cast<size_t>(Got)) : std::string();
}

int MakeCall(sd_bus* Bus, const TBusCall& Call, TPending& Pending) {
  sd_bus_message* Message = nullptr;
  int Made =
      sd_bus_message_new_method_call(Bus, &Message, Call.Destination.c_str(), Call.Path.c_str(),
                                     Call.Interface.c_str(), Call.Member.c_str());
  for (const std::string& Argument : Call.Arguments) {
    if (Made >= 0) Made = sd_bus_message_append_basic(Message, 's', Argument.c_str());
  }
  if (Made >= 0) Made = sd_bus_message_set_auto_start(Message, Call.AutoStart ? 1 : 0);
  sd_bus_slot* Slot = nullptr;
  if (Made >= 0) Made = sd_bus_call_async(Bus, &Slot, Message, OnReply, &Pending, 0);
  Pending.Slot.reset(Slot);
  sd_bus_message_unref(Message);
  return Made;
}

// Waits for the answers to the calls on a started Bus at the socket Fd.
TBusResult Answers(sd_bus* Bus, int Fd, const std::vector<TBusCall>& Calls,
                   std::vector<TPending>& Pending, std::chrono::milliseconds Bound) {
  TClock::time_point Deadline = TClock::now() + Bound;
  bool Heard = false;
  bool Written = false;
  std::string Said;
  for (;;) {
    // What the bus said is looked at before sd-bus reads it, whenever it
    // came: in the poll below, or while sd-bus was busy before it.
    if (CarriesDescriptors(Fd)) return {TBusOutcome::PassedDescriptors, {}, {}};
    if (!Written && Said.size() <= MaxAuthLine * 2) {
      const std::string New = Waiting(Fd);
      Heard = Heard || !New.empty();
      Said += New;
      if (const TBusOutcome Verdict = Authentication(Said); Verdict != TBusOutcome::Answered) {
        return {Verdict, {}, {}};
      }
    }
    int Processed = 0;
    while ((Processed = sd_bus_process(Bus, nullptr)) > 0) {
    }
    if (Processed < 0) return {BusFailure(Processed), {}, {}};
    if (std::any_of(Pending.begin(), Pending.end(), [](const TPending& P) { return P.Lost; })) {
      return {TBusOutcome::Closed, {}, {}};
    }
    // Hello and the calls wait in sd-bus's queue until the authentication
    // is over: then the calls' own round trip begins.
    uint64_t Queued = 0;
    if (!Written && sd_bus_get_n_queued_write(Bus, &Queued) >= 0 && Queued == 0) {
      // Hello is written once the bus has authenticated us: it answered.
      Written = Heard = true;
      Deadline = TClock::now() + Bound;
    }
    const bool Ready = sd_bus_is_ready(Bus) > 0;
    const auto First = std::find_if(Pending.begin(), Pending.end(),
                                    [](const TPending& P) { return !P.Reply.has_value(); });
    if (Ready && First == Pending.end()) {
      TBusResult Result{TBusOutcome::Answered, {}, {}};
      // Each is there: First found none without.
      // NOLINTNEXTLINE(bugprone-unchecked-optional-access)
      for (TPending& P : Pending) Result.Replies.push_back(std::move(*P.Reply));
      return Result;
    }
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Deadline - TClock::now());
    if (Left.count() <= 0) {
      if (!Heard) return {TBusOutcome::Silent, {}, {}};
      if (!Written) return {TBusOutcome::Slow, {}, {}};
      return {TBusOutcome::Unanswered,
              Ready ? Calls[static_cast<size_t>(First - Pending.begin())].Member : "Hello",
              {}};
    }
    const int Events = sd_bus_get_events(Bus);
    pollfd Poll{Fd, static_cast<short>(Events > 0 ? Events : POLLIN), 0};
    if (poll(&Poll, 1, static_cast<int>(Left.count())) > 0 && (Poll.revents & POLLIN) != 0) {
      Heard = true;
    }
  }
}

}  // namespace

TBusResult TBusClient::Ask(const std::vector<TBusSocket>& Sockets,
                           const std::vector<TBusCall>& Calls) const {
  TBusOutcome Outcome = TBusOutcome::Absent;
  const TBus Bus = StartBus(Sockets, Outcome);
  if (!Bus) return {Outcome, {}, {}};
  // Destroyed before the bus: a slot kept past its bus is a leak.
  std::vector<TPending> Pending(Calls.size());
  int Made = 0;
  for (size_t I = 0; I < Calls.size() && Made >= 0; ++I) {
    Made = MakeCall(Bus.get(), Calls[I], Pending[I]);
  }
  if (Made < 0) return {BusFailure(Made), {}, {}};
  return Answers(Bus.get(), sd_bus_get_fd(Bus.get()), Calls, Pending, FBound);
}
