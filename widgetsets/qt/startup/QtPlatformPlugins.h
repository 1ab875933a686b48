#pragma once

#include <string>
#include <vector>

// The platform names (xcb, wayland, offscreen, ...) that Qt's installed
// platform plugins provide, in lower case, sorted; read from the plugins'
// metadata without loading them, and without a Qt application object.
std::vector<std::string> InstalledPlatformNames();

// Whether an installed platform plugin provides Name (lower case). Qt's own
// plugins are named after their first platform (libqxcb.so for xcb): one
// found so answers without reading any plugin's metadata, which Qt reads
// again when it starts. Any other name is looked up in
// InstalledPlatformNames().
bool PlatformPluginInstalled(const std::string& Name);
