#pragma once

#include <string>
#include <vector>

// The platform names (xcb, wayland, offscreen, ...) that Qt's installed
// platform plugins provide, in lower case, sorted; read from the plugins'
// metadata without loading them, and without a Qt application object.
std::vector<std::string> InstalledPlatformNames();
