#include "QtBusCheck.h"

#include <dbus/dbus.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

// How long a bus has to answer, for each request made of it.
constexpr int AnswerMilliseconds = 1500;

// Qt keeps a connection with this address from being made: libdbus refuses
// an address of a kind it does not know, at once (an unset address would
// make it start a bus of its own instead).
constexpr const char* NoBus = "disabled:";

struct TConnectionDeleter {
  void operator()(DBusConnection* Connection) const {
    dbus_connection_close(Connection);
    dbus_connection_unref(Connection);
  }
};
using TConnection = std::unique_ptr<DBusConnection, TConnectionDeleter>;

struct TMessageDeleter {
  void operator()(DBusMessage* Message) const { dbus_message_unref(Message); }
};
using TMessage = std::unique_ptr<DBusMessage, TMessageDeleter>;

enum class TAnswer { Answered, Absent, Silent };

// The value of Key in one entry of a D-Bus address ("unix:path=/run/bus,
// guid=..."), its %XX escapes undone.
std::optional<std::string> AddressValue(std::string_view Entry, std::string_view Key) {
  Entry.remove_prefix(std::min(Entry.find(':') + 1, Entry.size()));
  while (!Entry.empty()) {
    const std::string_view Pair = Entry.substr(0, Entry.find(','));
    Entry.remove_prefix(std::min(Pair.size() + 1, Entry.size()));
    if (!Pair.starts_with(Key) || Pair.size() <= Key.size() || Pair[Key.size()] != '=') continue;
    std::string Value;
    for (size_t I = Key.size() + 1; I < Pair.size(); ++I) {
      unsigned Byte = 0;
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
  if (Path.empty() || Offset + Path.size() >= sizeof Address.sun_path) return std::nullopt;
  std::memcpy(Address.sun_path + Offset, Path.data(), Path.size());
  // An abstract name is as long as it is, with no terminating NUL.
  Socket.Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Offset + Path.size() +
                                         (Offset == 0 ? 1 : 0));
  return Socket;
}

// Starts the authentication every D-Bus client starts with, on the first
// socket of Address that takes a connection, and waits a bounded time for
// any answer. libdbus would wait for it without a limit, whatever time-out
// its calls are given.
TAnswer Handshake(const std::string& Address) {
  size_t Start = 0;
  while (Start < Address.size()) {
    const size_t End = std::min(Address.find(';', Start), Address.size());
    const auto Socket = SocketOf(std::string_view(Address).substr(Start, End - Start));
    Start = End + 1;
    if (!Socket) continue;
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd == -1) return TAnswer::Absent;
    if (connect(Fd, reinterpret_cast<const sockaddr*>(&Socket->Address), Socket->Length) != 0 &&
        errno != EAGAIN) {
      close(Fd);
      continue;
    }
    const std::string Uid = std::to_string(getuid());
    std::string Request = std::string(1, '\0') + "AUTH EXTERNAL ";
    for (const unsigned char C : Uid) {
      static constexpr char Hex[] = "0123456789abcdef";
      Request += {Hex[C >> 4], Hex[C & 15]};
    }
    Request += "\r\n";
    pollfd Poll{Fd, POLLOUT, 0};
    bool Answered = poll(&Poll, 1, AnswerMilliseconds) == 1 &&
                    send(Fd, Request.data(), Request.size(), MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(Request.size());
    Poll = {Fd, POLLIN, 0};
    Answered = Answered && poll(&Poll, 1, AnswerMilliseconds) == 1;
    close(Fd);
    return Answered ? TAnswer::Answered : TAnswer::Silent;
  }
  return TAnswer::Absent;
}

// Sends Message and waits for the reply; Reply is empty unless one came.
TAnswer Ask(DBusConnection* Connection, DBusMessage* Message, TMessage* Reply = nullptr) {
  DBusError Error;
  dbus_error_init(&Error);
  TMessage Got(dbus_connection_send_with_reply_and_block(Connection, Message, AnswerMilliseconds,
                                                         &Error));
  const bool Silent = dbus_error_has_name(&Error, DBUS_ERROR_NO_REPLY) ||
                      dbus_error_has_name(&Error, DBUS_ERROR_TIMEOUT);
  dbus_error_free(&Error);
  if (Reply != nullptr) *Reply = std::move(Got);
  return Silent ? TAnswer::Silent : TAnswer::Answered;
}

// Connects to the bus at Address and says hello, as every client does
// first; the connection is kept in Connection when it answered.
TAnswer Hello(const std::string& Address, TConnection& Connection) {
  if (const TAnswer Answer = Handshake(Address); Answer != TAnswer::Answered) return Answer;
  DBusError Error;
  dbus_error_init(&Error);
  TConnection Opened(dbus_connection_open_private(Address.c_str(), &Error));
  dbus_error_free(&Error);
  if (!Opened) return TAnswer::Absent;
  dbus_connection_set_exit_on_disconnect(Opened.get(), FALSE);
  const TMessage Message(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS, "Hello"));
  const TAnswer Answer = Ask(Opened.get(), Message.get());
  if (Answer == TAnswer::Answered) Connection = std::move(Opened);
  return Answer;
}

// The accessibility bus's address as the session bus's org.a11y.Bus gives
// it; empty when no such service is running (it is not started for this).
std::string AccessibilityBusOnSession(DBusConnection* Session, TAnswer& Answer) {
  const TMessage Message(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                      "org.a11y.Bus", "GetAddress"));
  dbus_message_set_auto_start(Message.get(), FALSE);
  TMessage Reply;
  Answer = Ask(Session, Message.get(), &Reply);
  const char* Address = nullptr;
  if (!Reply || dbus_message_get_type(Reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
      !dbus_message_get_args(Reply.get(), nullptr, DBUS_TYPE_STRING, &Address, DBUS_TYPE_INVALID)) {
    return {};
  }
  return Address;
}

void StartWithoutSessionBus(std::string_view What, const std::string& Address,
                            std::string_view Without) {
  std::fprintf(stderr, "%s: the %.*s (%s) does not answer; starting without %.*s\n",
               program_invocation_short_name, static_cast<int>(What.size()), What.data(),
               Address.c_str(), static_cast<int>(Without.size()), Without.data());
  setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1);
}

}  // namespace

void CheckBuses(const std::string& AccessibilityBusOnDisplay) {
  const char* SessionAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  TConnection Session;
  if (SessionAddress != nullptr && *SessionAddress != '\0' &&
      Hello(SessionAddress, Session) == TAnswer::Silent) {
    StartWithoutSessionBus("session bus", SessionAddress, "it and without accessibility");
    return;
  }
  // Qt asks the session bus's accessibility service, and on X the root
  // window's property as well.
  std::string OnSession;
  if (Session) {
    TAnswer Answer = TAnswer::Answered;
    OnSession = AccessibilityBusOnSession(Session.get(), Answer);
    if (Answer == TAnswer::Silent) {
      StartWithoutSessionBus("accessibility bus", "org.a11y.Bus on the session bus",
                             "accessibility");
      return;
    }
  }
  for (const std::string& Address : {OnSession, AccessibilityBusOnDisplay}) {
    if (!Address.empty() && Handshake(Address) == TAnswer::Silent) {
      StartWithoutSessionBus("accessibility bus", Address, "accessibility");
      return;
    }
    if (OnSession == AccessibilityBusOnDisplay) break;
  }
}
