#include "QtBusCheck.h"

#include <dbus/dbus.h>
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "QtBusHandshake.h"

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

// Sends Message and waits for the reply; Reply is empty unless one came.
TBusAnswer Ask(DBusConnection* Connection, DBusMessage* Message, TMessage* Reply = nullptr) {
  DBusError Error;
  dbus_error_init(&Error);
  TMessage Got(dbus_connection_send_with_reply_and_block(Connection, Message, AnswerMilliseconds,
                                                         &Error));
  const bool Silent = dbus_error_has_name(&Error, DBUS_ERROR_NO_REPLY) ||
                      dbus_error_has_name(&Error, DBUS_ERROR_TIMEOUT);
  dbus_error_free(&Error);
  if (Reply != nullptr) *Reply = std::move(Got);
  return Silent ? TBusAnswer::Silent : TBusAnswer::Answered;
}

// Connects to the bus at Address and says hello, as every client does
// first; the connection is kept in Connection when it answered.
TBusAnswer Hello(const std::string& Address, TConnection& Connection) {
  if (const TBusAnswer Answer = BusHandshake(Address, AnswerMilliseconds); Answer != TBusAnswer::Answered) return Answer;
  DBusError Error;
  dbus_error_init(&Error);
  TConnection Opened(dbus_connection_open_private(Address.c_str(), &Error));
  dbus_error_free(&Error);
  if (!Opened) return TBusAnswer::Absent;
  dbus_connection_set_exit_on_disconnect(Opened.get(), FALSE);
  const TMessage Message(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS, "Hello"));
  const TBusAnswer Answer = Ask(Opened.get(), Message.get());
  if (Answer == TBusAnswer::Answered) Connection = std::move(Opened);
  return Answer;
}

// The accessibility bus's address as the session bus's org.a11y.Bus gives
// it; empty when no such service is running (it is not started for this).
std::string AccessibilityBusOnSession(DBusConnection* Session, TBusAnswer& Answer) {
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

bool SaySilent(std::string_view What, const std::string& Address, std::string_view Without) {
  std::fprintf(stderr, "%s: the %.*s (%s) does not answer; starting without %.*s\n",
               program_invocation_short_name, static_cast<int>(What.size()), What.data(),
               Address.c_str(), static_cast<int>(Without.size()), Without.data());
  return false;
}

}  // namespace

void LeaveOutSessionBus() { setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1); }

bool CheckBuses(const std::string& AccessibilityBusOnDisplay) {
  const char* SessionAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  TConnection Session;
  if (SessionAddress != nullptr && *SessionAddress != '\0' &&
      Hello(SessionAddress, Session) == TBusAnswer::Silent) {
    return SaySilent("session bus", SessionAddress, "it and without accessibility");
  }
  // Qt asks the session bus's accessibility service, and on X the root
  // window's property as well.
  std::string OnSession;
  if (Session) {
    TBusAnswer Answer = TBusAnswer::Answered;
    OnSession = AccessibilityBusOnSession(Session.get(), Answer);
    if (Answer == TBusAnswer::Silent) {
      return SaySilent("accessibility bus", "org.a11y.Bus on the session bus", "accessibility");
    }
  }
  for (const std::string& Address : {OnSession, AccessibilityBusOnDisplay}) {
    if (!Address.empty() && BusHandshake(Address, AnswerMilliseconds) == TBusAnswer::Silent) {
      return SaySilent("accessibility bus", Address, "accessibility");
    }
    if (OnSession == AccessibilityBusOnDisplay) break;
  }
  return true;
}
