#include "BusCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "BusAddress.h"
#include "DescriptorCheck.h"
#include "Exception.h"
#include "Liveness.h"
#include "MessageText.h"
#include "TBusClient.h"
#include "TBusParty.h"

namespace {

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

TBusCall BusDaemonCall(const char* Member, std::vector<std::string> Arguments = {}) {
  return {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", Member,
          std::move(Arguments)};
}

// The accessibility service is not started for this: Qt looks for it
// running (NameHasOwner) before it asks it anything.
TBusCall AccessibilityServiceCall(const char* Interface, const char* Member,
                                  std::vector<std::string> Arguments = {}) {
  return {"org.a11y.Bus", "/org/a11y/bus", Interface, Member, std::move(Arguments), false};
}

// What Qt's accessibility bridge asks the session bus before the first
// frame, and waits for, after Hello (which the client sends itself):
// whether the accessibility service runs, whether a screen reader is on
// (unless accessibility is always on), where the accessibility bus is. The
// last call's answer is that bus's address.
std::vector<TBusCall> SessionCalls(bool AlwaysOn) {
  std::vector<TBusCall> Calls = {BusDaemonCall("NameHasOwner", {"org.a11y.Bus"})};
  if (!AlwaysOn) {
    for (const char* Property : {"ScreenReaderEnabled", "IsEnabled"}) {
      Calls.push_back(AccessibilityServiceCall("org.freedesktop.DBus.Properties", "Get",
                                               {"org.a11y.Status", Property}));
    }
  }
  Calls.push_back(BusDaemonCall("GetNameOwner", {"org.a11y.Bus"}));
  Calls.push_back(AccessibilityServiceCall("org.a11y.Bus", "GetAddress"));
  return Calls;
}

// What the bridge asks the accessibility bus before the first frame and
// waits for, after Hello: the events that screen readers listen to, and who
// the registry is. The registry is started for this, as it is for Qt. Not
// asked: Embed, which registers the application with the registry.
std::vector<TBusCall> AccessibilityCalls() {
  return {{"org.a11y.atspi.Registry",
           "/org/a11y/atspi/registry",
           "org.a11y.atspi.Registry",
           "GetRegisteredEvents",
           {}},
          BusDaemonCall("GetNameOwner", {"org.a11y.atspi.Registry"})};
}

// How the bus failed, for the line; empty when it did not.
std::string HowItFailed(const TBusResult& Result, int BoundMilliseconds) {
  char Seconds[32];
  std::snprintf(Seconds, sizeof Seconds, "%.1f s", BoundMilliseconds / 1000.0);
  switch (Result.Outcome) {
    case TBusOutcome::Answered:
    case TBusOutcome::Absent:
      return {};
    case TBusOutcome::QueueFull:
      return "takes no connection: its listen queue is full";
    case TBusOutcome::Silent:
      return "does not answer";
    case TBusOutcome::Slow:
      return std::string("did not finish authenticating in ") + Seconds;
    case TBusOutcome::Refused:
      return "refused to authenticate";
    case TBusOutcome::Closed:
      return "closed the connection";
    case TBusOutcome::NotDBus:
      return "spoke no D-Bus";
    case TBusOutcome::PassedDescriptors:
      return "passed file descriptors that were not asked for";
    case TBusOutcome::Unanswered:
      return "did not answer " + Result.Unanswered + " in " + Seconds;
    case TBusOutcome::NoDescriptors:
      return "cannot be asked: too many open files";
  }
  return {};
}

std::string Line(std::string_view What, std::string_view Address, const std::string& How,
                 std::string_view Without) {
  return std::string(program_invocation_short_name) + ": the " + std::string(What) + " (" +
         Shortened(Address) + ") " + How + "; starting without " + std::string(Without);
}

TBusResult Ask(const std::string& Address, const TBusSetting& Setting,
               const std::vector<TBusCall>& Calls) {
  const TBusClient Client(std::chrono::milliseconds(Setting.BoundMilliseconds));
  return Client.Ask(BusSockets(Address, Setting.RuntimeDir), Calls);
}

}  // namespace

TBusSetting BusSettingFromEnvironment(const std::string& AccessibilityBusOnDisplay) {
  TBusSetting Setting;
  Setting.SessionBus = Environment("DBUS_SESSION_BUS_ADDRESS");
  Setting.RuntimeDir = Environment("XDG_RUNTIME_DIR");
  Setting.AccessibilityBus = AccessibilityBusOnDisplay;
  Setting.AccessibilityAlwaysOn = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr;
  return Setting;
}

std::string BusCheckFailure(const TBusSetting& Setting, TAnsweredBuses* Answered) {
  std::string OnSession;
  if (!Setting.SessionBus.empty()) {
    const TBusResult Session =
        Ask(Setting.SessionBus, Setting, SessionCalls(Setting.AccessibilityAlwaysOn));
    if (const std::string How = HowItFailed(Session, Setting.BoundMilliseconds); !How.empty()) {
      return Line("session bus", Setting.SessionBus, How, "it and without accessibility");
    }
    if (Answered != nullptr && Session.Outcome == TBusOutcome::Answered) {
      Answered->Session = Setting.SessionBus;
    }
    if (Session.Outcome == TBusOutcome::Answered && !Session.Replies.back().Error) {
      OnSession = Session.Replies.back().String.value_or("");
    }
  }
  // Qt connects to the bus the display names as soon as its bridge starts,
  // and to the one the session bus's accessibility service names once that
  // answers.
  for (const std::string& Address : {Setting.AccessibilityBus, OnSession}) {
    if (Address.empty()) continue;
    const TBusResult Accessibility = Ask(Address, Setting, AccessibilityCalls());
    if (const std::string How = HowItFailed(Accessibility, Setting.BoundMilliseconds);
        !How.empty()) {
      return Line("accessibility bus", Address, How, "accessibility");
    }
    if (Answered != nullptr && Accessibility.Outcome == TBusOutcome::Answered) {
      Answered->Accessibility.push_back(Address);
    }
    if (OnSession == Setting.AccessibilityBus) break;
  }
  return {};
}

void WatchBuses(const TBusSetting& Setting, const TAnsweredBuses& Answered) {
  if (!Answered.Session.empty()) {
    WatchParty(std::make_shared<TBusParty>("the session bus", Answered.Session, Setting.RuntimeDir,
                                           "org.freedesktop.DBus"));
  }
  for (const std::string& Address : Answered.Accessibility) {
    WatchParty(std::make_shared<TBusParty>("the accessibility bus", Address, Setting.RuntimeDir,
                                           "org.freedesktop.DBus"));
    WatchParty(std::make_shared<TBusParty>("the accessibility registry", Address,
                                           Setting.RuntimeDir, "org.a11y.atspi.Registry"));
  }
}

std::future<bool> StartBusCheck(TBusSetting Setting) {
  auto Check = [Setting = std::move(Setting)] {
    TAnsweredBuses Answered;
    const std::string Failure = BusCheckFailure(Setting, &Answered);
    if (!Failure.empty()) std::fprintf(stderr, "%s\n", Failure.c_str());
    // Qt waits on the buses it may use from here to the first frame. Not
    // where descriptors are scarce: the watch's connections would take
    // those that Qt needs.
    if (Failure.empty() && !DescriptorsAreScarce()) WatchBuses(Setting, Answered);
    return Failure.empty();
  };
  try {
    return std::async(std::launch::async, Check);
  } catch (const std::system_error& Error) {
    // Qt connects to the session bus from a thread of its own and waits,
    // without end, for that thread to take the connection: it must not
    // be left to start one where none can start.
    throw Exception(std::string("cannot open a window: no thread can be started (") +
                    std::strerror(Error.code().value()) + "), and Qt needs one for D-Bus");
  }
}
