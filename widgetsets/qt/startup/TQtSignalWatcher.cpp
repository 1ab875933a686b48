#include "TQtSignalWatcher.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "StartupGuard.h"

namespace {

constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};
// The teardown a signal starts may wait on a display server that has
// frozen (~QBackingStore asks the X server): the process ends with the
// status a close gives once this has passed.
constexpr int EndBoundMilliseconds = 40;

// The pipe's ends and what the signals did before; one watcher at a time.
int Pipe[2] = {-1, -1};
struct sigaction Before[std::size(Watched)];

void Handler(int Signal) {
  const int Saved = errno;
  const char Byte = static_cast<char>(Signal);
  // A full pipe already holds a request.
  [[maybe_unused]] const ssize_t Written = write(Pipe[1], &Byte, 1);
  EndWithin(EndBoundMilliseconds, 0);
  errno = Saved;
}

}  // namespace

TQtSignalWatcher::TQtSignalWatcher(std::function<void()> OnSignal)
    : FOnSignal(std::move(OnSignal)) {}

void TQtSignalWatcher::WatchFromEventLoop() {
  // Made only now: Qt's start, under a low RLIMIT_NOFILE, needs every
  // descriptor it can get.
  if (FNotifier != nullptr || pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction Action = {};
  Action.sa_handler = Handler;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (size_t I = 0; I < std::size(Watched); ++I) {
    sigaction(Watched[I], nullptr, &Before[I]);
    // Ignored when started (nohup, say): it stays so.
    if (Before[I].sa_handler != SIG_IGN) sigaction(Watched[I], &Action, nullptr);
  }
  FNotifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] {
    char Bytes[16];
    while (read(Pipe[0], Bytes, sizeof Bytes) > 0) {
    }
    FOnSignal();
  });
}

TQtSignalWatcher::~TQtSignalWatcher() {
  if (Pipe[0] == -1) return;
  for (size_t I = 0; I < std::size(Watched); ++I) sigaction(Watched[I], &Before[I], nullptr);
  delete FNotifier;
  close(Pipe[0]);
  close(Pipe[1]);
  Pipe[0] = Pipe[1] = -1;
}
