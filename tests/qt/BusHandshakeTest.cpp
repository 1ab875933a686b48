/*
 * Checks what BusHandshake reports for an address list: Answered, Silent or Absent. Real Unix
 * sockets stand in for the bus, so the connections and the timeout are real too. A test makes a
 * TBusSocket, which binds and perhaps listens, then calls BusHandshake with its address. Where a
 * reply is wanted, AnswerOnce serves one client from a second thread.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QtBusHandshake.h"

namespace {

constexpr int Wait = 200;

// A Unix socket bound to Name (in the abstract namespace when it starts with
// '@'), listening or not.
class TBusSocket {
 public:
  // FFd's initializer opens the socket before this body runs. An abstract name is exactly as long
  // as the length given, so no final NUL is counted; a path counts one. A path left on disk would
  // make bind fail, hence the unlink.
  TBusSocket(const std::string& Name, bool Listening) : FName(Name) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path, Name.data(), Name.size());
    if (Name[0] == '@') Address.sun_path[0] = '\0';
    const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Name.size() +
                                               (Name[0] == '@' ? 0 : 1));
    if (Name[0] != '@') unlink(Name.c_str());
    EXPECT_EQ(bind(FFd, reinterpret_cast<sockaddr*>(&Address), Length), 0) << Name;
    if (Listening) {
      EXPECT_EQ(listen(FFd, 4), 0);
    }
  }
  ~TBusSocket() {
    close(FFd);
    if (FName[0] != '@') unlink(FName.c_str());
  }
  TBusSocket(const TBusSocket&) = delete;
  TBusSocket& operator=(const TBusSocket&) = delete;

  // Takes one connection and answers the way a bus answers a client's AUTH.
  std::jthread AnswerOnce() const {
    // The jthread joins when destroyed, so declare it after the socket and connect once, or the
    // join waits in accept.
    return std::jthread([Fd = FFd] {
      const int Client = accept(Fd, nullptr, nullptr);
      char Request[64];
      if (read(Client, Request, sizeof Request) > 0) {
        const char Reply[] = "OK 1234deadbeef\r\n";
        EXPECT_GT(write(Client, Reply, sizeof Reply - 1), 0);
      }
      close(Client);
    });
  }

 private:
  std::string FName;
  int FFd = socket(AF_UNIX, SOCK_STREAM, 0);
};

// Needs a running test, as current_test_info() is null outside one.
std::string Unique(const std::string& What) {
  return What + "-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(BusHandshake, ABusThatAnswersIsTold) {
  const std::string Path = "/tmp/" + Unique("qzv-bus");
  const TBusSocket Bus(Path, true);
  const std::jthread Server = Bus.AnswerOnce();
  EXPECT_EQ(BusHandshake("unix:path=" + Path + ",guid=0123", Wait), TBusAnswer::Answered);
}

TEST(BusHandshake, ASocketThatNeverReadsIsSilent) {
  const std::string Path = "/tmp/" + Unique("qzv-wedged");
  // The kernel completes connections for a listening socket without accept, so the connect
  // succeeds and just the reply is lacking.
  const TBusSocket Wedged(Path, true);
  EXPECT_EQ(BusHandshake("unix:path=" + Path, Wait), TBusAnswer::Silent);
}

TEST(BusHandshake, AnAbstractSocketAndAnEscapedPathAreFound) {
  const std::string Name = "@" + Unique("qzv-abstract");
  const TBusSocket Wedged(Name, true);
  EXPECT_EQ(BusHandshake("unix:abstract=" + Name.substr(1), Wait), TBusAnswer::Silent);
  const std::string Path = "/tmp/" + Unique("qzv bus,odd");
  const TBusSocket Odd(Path, true);
  // %2c hides the comma, which would otherwise end the value as before "guid" above.
  EXPECT_EQ(BusHandshake("unix:path=/tmp/" + Unique("qzv%20bus%2codd"), Wait),
            TBusAnswer::Silent);
}

TEST(BusHandshake, NothingThereIsAbsent) {
  const std::string Refusing = "/tmp/" + Unique("qzv-refusing");
  // The file exists, but without listen a connect is refused.
  const TBusSocket Bound(Refusing, false);
  for (const std::string& Address : std::vector<std::string>{
           "unix:path=/nonexistent/bus", "unix:path=" + Refusing, "tcp:host=localhost,port=1",
        "disabled:", "", "unix:", "unix:path=", "unix:path=%zz"}) {
    EXPECT_EQ(BusHandshake(Address, Wait), TBusAnswer::Absent) << Address;
  }
}

TEST(BusHandshake, TheFirstEntryThatTakesTheConnectionCounts) {
  const std::string Path = "/tmp/" + Unique("qzv-second");
  const TBusSocket Wedged(Path, true);
  EXPECT_EQ(BusHandshake("tcp:host=localhost,port=1;unix:path=/nonexistent/bus;unix:path=" + Path,
                         Wait),
            TBusAnswer::Silent);
}

}  // namespace
