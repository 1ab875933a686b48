#include "QtFontConfiguration.h"

#include <fontconfig/fontconfig.h>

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
std::jthread StartLoadingFontConfiguration() {
  try {
    return std::jthread([] { FcInit(); });
  } catch (const std::system_error&) {
    return {};
  }
}
