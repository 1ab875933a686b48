#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BusCheck.h"
#include "BusEnvironment.h"
#include "TBusClient.h"
#include "TBusParty.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int Bound = 400;

std::string Unique(const std::string& What) {
  return What + "-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// A folder of the test's own, removed after it.
class TScratch {
 public:
  // Short, so that the addresses in the lines are not cut.
  TScratch()
      : FDir(std::filesystem::temp_directory_path() /
             ("qzvb-" + std::to_string(getpid()) + "-" + std::to_string(Count++))) {
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directory(FDir);
  }
  ~TScratch() { std::filesystem::remove_all(FDir); }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }

 private:
  static inline int Count = 0;
  std::filesystem::path FDir;
};

// A program of the test's that serves a bus on a socket: it has started
// once it prints a line (fake_bus.py's "ready", dbus-daemon's address). One
// that cannot be started fails the test, saying why.
class TServer {
 public:
  explicit TServer(const std::vector<std::string>& Command) {
    int Pipe[2];
    if (pipe(Pipe) != 0) {
      ADD_FAILURE() << "no pipe for " << Command[0] << ": " << std::strerror(errno);
      return;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    std::vector<char*> Argv;
    Argv.reserve(Command.size() + 1);
    for (const std::string& Word : Command) Argv.push_back(const_cast<char*>(Word.c_str()));
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    const int Spawned = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    // posix_spawn leaves the pid unspecified when it fails.
    if (Spawned == 0 && Pid > 0) FPid = Pid;
    FILE* Out = fdopen(Pipe[0], "r");
    char Line[512] = {};
    const bool Ready = Out != nullptr && std::fgets(Line, sizeof Line, Out) != nullptr;
    if (Out != nullptr) std::fclose(Out);
    if (Spawned != 0) {
      ADD_FAILURE() << Command[0] << " could not be started: " << std::strerror(Spawned);
    } else if (!Ready) {
      ADD_FAILURE() << Command[0] << " did not start: it ended or closed its output first";
    }
  }
  ~TServer() {
    // Only a child of this test's that started: kill(-1) would end every
    // process the test may signal.
    if (FPid <= 0) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

 private:
  pid_t FPid = -1;
};

// fake_bus.py in MODE on a socket in Scratch; its address.
std::string FakeBus(std::vector<std::unique_ptr<TServer>>& Servers, const TScratch& Scratch,
                    const std::string& Mode, const std::string& AccessibilityBus = {}) {
  const std::string Path = Scratch.Path("bus-" + std::to_string(Servers.size()));
  std::vector<std::string> Command = {"/usr/bin/python3", FAKE_BUS, Mode, Path};
  if (!AccessibilityBus.empty()) Command.push_back(AccessibilityBus);
  Servers.push_back(std::make_unique<TServer>(Command));
  return "unix:path=" + Path;
}

TBusSetting Setting(const std::string& Session, const std::string& Accessibility) {
  TBusSetting Setting;
  Setting.SessionBus = Session;
  Setting.AccessibilityBus = Accessibility;
  Setting.AccessibilityAlwaysOn = true;
  Setting.BoundMilliseconds = Bound;
  return Setting;
}

std::string Program() { return program_invocation_short_name; }

struct TMisbehaviour {
  const char* Mode;
  const char* How;  // the line's words for it
};

// One row per way a bus misbehaves, each tried as the session bus, as the
// accessibility bus the display names, and as the one the session bus's
// accessibility service names.
const TMisbehaviour Misbehaviours[] = {
    {"silent", "does not answer"},
    {"slow", "did not finish authenticating in 0.4 s"},
    {"trickle", "did not finish authenticating in 0.4 s"},
    {"garbage", "spoke no D-Bus"},
    {"huge-line", "spoke no D-Bus"},
    {"close", "closed the connection"},
    {"reject", "refused to authenticate"},
    {"stall-hello", "did not answer Hello in 0.4 s"},
    // sd-bus drops a message that it cannot read and waits for the next.
    {"bad-message", "did not answer Hello in 0.4 s"},
    {"pass-fds", "passed file descriptors that were not asked for"},
    {"full-queue", "takes no connection: its listen queue is full"},
};

TEST(BusCheck, EachMisbehaviourIsNamedForEitherBus) {
  for (const TMisbehaviour& Row : Misbehaviours) {
    SCOPED_TRACE(Row.Mode);
    const TScratch Scratch;
    std::vector<std::unique_ptr<TServer>> Servers;
    const std::string Bad = FakeBus(Servers, Scratch, Row.Mode);
    const std::string Healthy = FakeBus(Servers, Scratch, "all-but-none");
    const std::string Naming = FakeBus(Servers, Scratch, "all-but-none", Bad);
    EXPECT_EQ(BusCheckFailure(Setting(Bad, "")),
              Program() + ": the session bus (" + Bad + ") " + Row.How +
                  "; starting without it and without accessibility");
    const std::string Accessibility = Program() + ": the accessibility bus (" + Bad + ") " +
                                      Row.How + "; starting without accessibility";
    EXPECT_EQ(BusCheckFailure(Setting(Healthy, Bad)), Accessibility);
    EXPECT_EQ(BusCheckFailure(Setting(Naming, "")), Accessibility);
  }
}

// The calls Qt waits for on each bus, each left unanswered in turn.
TEST(BusCheck, ACallLeftUnansweredIsNamed) {
  struct TRow {
    const char* Member;
    bool AlwaysOn;
    const char* Bus;
  };
  for (const TRow& Row :
       {TRow{"NameHasOwner", true, "session"}, TRow{"GetNameOwner", true, "session"},
        TRow{"GetAddress", true, "session"}, TRow{"Get", false, "session"},
        TRow{"GetRegisteredEvents", true, "accessibility"},
        TRow{"GetNameOwner", true, "accessibility"}}) {
    SCOPED_TRACE(std::string(Row.Bus) + " " + Row.Member);
    const TScratch Scratch;
    std::vector<std::unique_ptr<TServer>> Servers;
    const std::string Mode = std::string("all-but-") + Row.Member;
    const bool Session = std::string_view(Row.Bus) == "session";
    const std::string Accessibility = FakeBus(Servers, Scratch, Session ? "all-but-none" : Mode);
    const std::string Address =
        FakeBus(Servers, Scratch, Session ? Mode : "all-but-none", Accessibility);
    TBusSetting Asked = Setting(Address, "");
    Asked.AccessibilityAlwaysOn = Row.AlwaysOn;
    EXPECT_EQ(BusCheckFailure(Asked),
              Program() + ": the " + Row.Bus + " bus (" + (Session ? Address : Accessibility) +
                  ") did not answer " + Row.Member + " in 0.4 s; starting without " +
                  (Session ? "it and without accessibility" : "accessibility"));
  }
}

// The fake bus's healthy mode takes clients as dbus-daemon does: sd-bus
// (the check's), which authenticates without an initial response and
// negotiates no descriptors, and libdbus (Qt's), which sends the user id
// at once and negotiates them.
TEST(BusCheck, TheFakeBusTakesConformingClients) {
  const TScratch Scratch;
  std::vector<std::unique_ptr<TServer>> Servers;
  const std::string Address = FakeBus(Servers, Scratch, "all-but-none");
  const TBusClient Client{std::chrono::milliseconds(Bound)};
  const TBusResult Result = Client.Ask(BusSockets(Address, ""), {{"org.freedesktop.DBus",
                                                                  "/org/freedesktop/DBus",
                                                                  "org.freedesktop.DBus",
                                                                  "NameHasOwner",
                                                                  {"org.a11y.atspi.Registry"}}});
  EXPECT_EQ(Result.Outcome, TBusOutcome::Answered);

  DBusError Error;
  dbus_error_init(&Error);
  DBusConnection* Connection = dbus_connection_open_private(Address.c_str(), &Error);
  ASSERT_NE(Connection, nullptr) << Error.message;
  EXPECT_TRUE(dbus_bus_register(Connection, &Error)) << Error.message;
  EXPECT_STREQ(dbus_bus_get_unique_name(Connection), ":1.1");
  EXPECT_TRUE(dbus_bus_name_has_owner(Connection, "org.a11y.atspi.Registry", &Error))
      << Error.message;
  EXPECT_TRUE(dbus_connection_can_send_type(Connection, DBUS_TYPE_UNIX_FD));
  dbus_error_free(&Error);
  dbus_connection_close(Connection);
  dbus_connection_unref(Connection);
}

TEST(BusCheck, BusesThatAnswerEveryCallPass) {
  const TScratch Scratch;
  std::vector<std::unique_ptr<TServer>> Servers;
  const std::string Accessibility = FakeBus(Servers, Scratch, "all-but-Embed");
  const std::string Session = FakeBus(Servers, Scratch, "all-but-none", Accessibility);
  for (const bool AlwaysOn : {true, false}) {
    TBusSetting Asked = Setting(Session, Accessibility);
    Asked.AccessibilityAlwaysOn = AlwaysOn;
    EXPECT_EQ(BusCheckFailure(Asked), "");
  }
}

// The real bus daemon, as session bus and as accessibility bus: no
// accessibility service and no registry there, which it says at once.
TEST(BusCheck, TheBusDaemonPasses) {
  const TScratch Scratch;
  const std::string Address = "unix:path=" + Scratch.Path("daemon");
  const TServer Daemon({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nosyslog",
                        "--print-address=1", "--address=" + Address});
  EXPECT_EQ(BusCheckFailure(Setting(Address, Address)), "");
  TBusSetting Asked = Setting(Address, "");
  Asked.AccessibilityAlwaysOn = false;
  EXPECT_EQ(BusCheckFailure(Asked), "");
}

// The bound is for the whole round trip: a bus that sends a byte every
// 0.1 s is given up on at the bound, though no read waits that long.
TEST(BusCheck, ATrickleDoesNotResetTheClock) {
  const TScratch Scratch;
  std::vector<std::unique_ptr<TServer>> Servers;
  const std::string Address = FakeBus(Servers, Scratch, "trickle");
  const auto Start = TClock::now();
  EXPECT_NE(BusCheckFailure(Setting(Address, "")), "");
  // The whole answer would take 3.7 s.
  EXPECT_LT(TClock::now() - Start, std::chrono::milliseconds(Bound + 1000));
}

TEST(BusCheck, NoBusOrOneNotThereIsLeftToQt) {
  const TScratch Scratch;
  for (const std::string& Address :
       {std::string(), std::string("unix:path=/nonexistent/bus"),
        std::string("tcp:host=localhost,port=1"), std::string("disabled:"),
        std::string("unix:path=%zz"), "unix:path=" + Scratch.Path("none")}) {
    EXPECT_EQ(BusCheckFailure(Setting(Address, Address)), "") << Address;
  }
}

// What a bus party's round trip gives within a second: a bus that answers
// Ping (with an error too) is alive, again and again; one that authenticates
// or says Hello and then nothing is still waited for; one that closes, or is
// not there, has failed.
TEST(BusParty, AnswersAsTheBusDoes) {
  struct TRow {
    const char* Mode;  // nullptr: no bus at the address
    TAnswer Answer;
  };
  for (const TRow& Row :
       {TRow{"all-but-none", TAnswer::Answered}, TRow{"all-but-Ping", TAnswer::Waiting},
        TRow{"silent", TAnswer::Waiting}, TRow{"stall-hello", TAnswer::Waiting},
        TRow{"close", TAnswer::Failed}, TRow{nullptr, TAnswer::Failed}}) {
    SCOPED_TRACE(Row.Mode != nullptr ? Row.Mode : "no bus");
    const TScratch Scratch;
    std::vector<std::unique_ptr<TServer>> Servers;
    const std::string Address = Row.Mode != nullptr ? FakeBus(Servers, Scratch, Row.Mode)
                                                    : "unix:path=" + Scratch.Path("none");
    TBusParty Party("the session bus", Address, "", "org.freedesktop.DBus");
    for (int Round = 0; Round < 2; ++Round) {
      EXPECT_EQ(Party.Ask(), Row.Mode != nullptr);
      TAnswer Answer = TAnswer::Waiting;
      const auto Until = TClock::now() + std::chrono::seconds(1);
      while ((Answer = Party.Poll()) == TAnswer::Waiting && TClock::now() < Until) {
        usleep(5000);
      }
      EXPECT_EQ(Answer, Row.Answer) << "round " << Round;
      if (Answer != TAnswer::Answered) break;
    }
  }
}

// The real bus daemon answers Ping for itself.
TEST(BusParty, TheBusDaemonAnswers) {
  const TScratch Scratch;
  const std::string Address = "unix:path=" + Scratch.Path("daemon");
  const TServer Daemon({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nosyslog",
                        "--print-address=1", "--address=" + Address});
  TBusParty Party("the session bus", Address, "", "org.freedesktop.DBus");
  ASSERT_TRUE(Party.Ask());
  TAnswer Answer = TAnswer::Waiting;
  const auto Until = TClock::now() + std::chrono::seconds(2);
  while ((Answer = Party.Poll()) == TAnswer::Waiting && TClock::now() < Until) usleep(5000);
  EXPECT_EQ(Answer, TAnswer::Answered);
}

// The environments for which Qt loads its GTK theme, as Qt's generic Unix
// theme picks it.
TEST(BusCheck, QtStartsGtkForTheDesktopsItPairsWithGtk) {
  struct TRow {
    const char* Theme;    // QT_QPA_PLATFORMTHEME, nullptr for unset
    const char* Desktop;  // XDG_CURRENT_DESKTOP
    bool Gtk;
  };
  for (const TRow& Row :
       {TRow{nullptr, "GNOME", true}, TRow{nullptr, "ubuntu:GNOME", true},
        TRow{nullptr, "X-Cinnamon", true}, TRow{nullptr, "xfce", true}, TRow{nullptr, "KDE", false},
        TRow{nullptr, "", false}, TRow{nullptr, "GNOMEX", false}, TRow{"gtk3", "KDE", true},
        TRow{"xdgdesktopportal", "GNOME", false}}) {
    SCOPED_TRACE(std::string(Row.Theme != nullptr ? Row.Theme : "-") + " " + Row.Desktop);
    if (Row.Theme != nullptr) {
      setenv("QT_QPA_PLATFORMTHEME", Row.Theme, 1);
    } else {
      unsetenv("QT_QPA_PLATFORMTHEME");
    }
    setenv("XDG_CURRENT_DESKTOP", Row.Desktop, 1);
    EXPECT_EQ(QtStartsGtk(), Row.Gtk);
  }
  unsetenv("QT_QPA_PLATFORMTHEME");
  unsetenv("XDG_CURRENT_DESKTOP");
}

// A Unix socket bound to Name (in the abstract namespace when it starts with
// '@'), listening: a bus that takes connections and never answers.
class TWedgedSocket {
 public:
  explicit TWedgedSocket(const std::string& Name) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path, Name.data(), Name.size());
    const bool Abstract = Name[0] == '@';
    if (Abstract) Address.sun_path[0] = '\0';
    const auto Length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Name.size() + (Abstract ? 0 : 1));
    EXPECT_EQ(bind(FFd, reinterpret_cast<sockaddr*>(&Address), Length), 0) << Name;
    EXPECT_EQ(listen(FFd, 4), 0);
  }
  ~TWedgedSocket() { close(FFd); }
  TWedgedSocket(const TWedgedSocket&) = delete;
  TWedgedSocket& operator=(const TWedgedSocket&) = delete;

 private:
  int FFd = socket(AF_UNIX, SOCK_STREAM, 0);
};

TBusOutcome Outcome(const std::string& Address, const std::string& RuntimeDir = {}) {
  const TBusClient Client(std::chrono::milliseconds(200));
  return Client.Ask(BusSockets(Address, RuntimeDir), {}).Outcome;
}

// Addresses as libdbus reads them: escapes, abstract names, the runtime
// folder, and the first entry that takes the connection.
TEST(BusCheck, TheSocketIsFoundAsLibdbusFindsIt) {
  const TScratch Scratch;
  const TWedgedSocket Odd(Scratch.Path("bus,odd"));
  EXPECT_EQ(Outcome("unix:path=" + Scratch.Path("bus%2codd")), TBusOutcome::Silent);
  const std::string Name = "@" + Unique("qzv-abstract");
  const TWedgedSocket Abstract(Name);
  EXPECT_EQ(Outcome("unix:abstract=" + Name.substr(1)), TBusOutcome::Silent);
  const TWedgedSocket Runtime(Scratch.Path("bus"));
  EXPECT_EQ(Outcome("unix:runtime=yes", Scratch.Path("")), TBusOutcome::Silent);
  EXPECT_EQ(Outcome("unix:runtime=yes"), TBusOutcome::Absent);
  EXPECT_EQ(Outcome("tcp:host=localhost,port=1;unix:path=/nonexistent/bus;unix:path=" +
                    Scratch.Path("bus%2codd")),
            TBusOutcome::Silent);
  // A value that ends in an escape, which the old parser read past.
  EXPECT_EQ(Outcome("unix:path=" + Scratch.Path("bus%2C")), TBusOutcome::Absent);
}

}  // namespace
