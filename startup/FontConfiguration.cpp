#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>

#include <system_error>

// Qt loads fontconfig's configuration the first time a widget lays out text,
// after the application object is made: some 10 ms, nearly all of it
// fontconfig parsing its XML files, which needs nothing from Qt. Loaded here,
// while Qt loads its platform plugin and connects to the X server, Qt's own
// FcInit later finds it loaded.
//
// fontconfig is thread-safe since 2.10.91 (its developer manual,
// https://www.freedesktop.org/software/fontconfig/fontconfig-devel/): were Qt
// to ask for the configuration meanwhile, it would load one of its own, and
// the first one set would stay.
//
// Not under a limit on the address space (ulimit -v): a thread takes 8 MiB
// of it for its stack and 64 MiB for its own malloc arena, and fontconfig,
// its allocations failing there, crashes while it parses (seen under 120 MB,
// where the same parse on the GUI thread succeeds).
std::jthread StartLoadingFontConfiguration() {
  rlimit Limit{};
  if (getrlimit(RLIMIT_AS, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY) return {};
  try {
    return std::jthread([] { FcInit(); });
  } catch (const std::system_error&) {
    return {};
  }
}
