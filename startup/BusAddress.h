#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>
#include <vector>

// A socket that a D-Bus client connects to.
struct TBusSocket {
  sockaddr_un Address{};
  socklen_t Length = 0;
};

// The sockets of a D-Bus address ("unix:path=/run/bus,guid=...;tcp:..."), in
// the order a client tries them, as libdbus parses the address: unix entries
// with a path, an abstract name or runtime=yes (the bus in RuntimeDir, which
// may be empty). Entries of other kinds (tcp, say) and an address libdbus
// cannot parse give none: they are left to Qt.
std::vector<TBusSocket> BusSockets(const std::string& Address, const std::string& RuntimeDir);
