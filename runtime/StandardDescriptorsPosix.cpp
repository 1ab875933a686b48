#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A program started with one of its standard descriptors closed (`2>&-`)
// hands that number to the next file or socket it opens: the X connection,
// say, and a library's warning meant for stderr then lands in the X socket.
// Each closed one of 0, 1 and 2 is opened on /dev/null instead, before the
// rest of the program's initialisation opens anything: shared libraries'
// initialisers open no files, and priority 101 runs this ahead of the
// program's own static objects (the regional settings read locale files).
[[gnu::constructor(101)]] void OpenClosedStandardDescriptors() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (fcntl(Fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number: Fd, the ones below being open.
    open("/dev/null", Fd == 0 ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace
