#include "DescriptorCheck.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Exception.h"

namespace {

// The smallest RLIMIT_NOFILE under which the program, with the accessibility
// bus, showed its window on X and answered Alt+Q in 10 of 10 starts. Under 9
// the window shows and freezes at its next paint, waiting for the X server's
// shared-memory segment, whose descriptor cannot be received (bare Qt does
// the same under 9). Counted from 0: stdin, stdout and stderr are among them.
constexpr int Needed = 10;

// Qt with the accessibility bus holds about 12 descriptors at its first
// frame (3 of them stdin, stdout and stderr); under 10 of it GLib's event
// loop aborted once in 34 starts while the bus check and the font thread
// held theirs.
constexpr rlim_t Scarce = 32;

}  // namespace

void CheckDescriptorHeadroom() {
  std::vector<int> Taken;
  int Error = 0;
  // Counted from the lowest free number up, as the descriptors Qt opens are.
  for (int Number = 0; Number < Needed; ++Number) {
    if (fcntl(Number, F_GETFD) != -1) continue;
    const int Fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (Fd == -1) {
      Error = errno;
      break;
    }
    Taken.push_back(Fd);
  }
  for (const int Fd : Taken) close(Fd);
  if (Error == 0) return;
  rlimit Limit{};
  getrlimit(RLIMIT_NOFILE, &Limit);
  throw Exception("cannot open a window: " + std::string(std::strerror(Error)) +
                  " (start-up needs " + std::to_string(Needed) +
                  " file descriptors; the limit is " + std::to_string(Limit.rlim_cur) + ")");
}

bool DescriptorsAreScarce() {
  rlimit Limit{};
  return getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < Scarce;
}
