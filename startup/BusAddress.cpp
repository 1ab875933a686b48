/*
 * Turns a D-Bus address string into addresses ready for connect: libdbus splits the string,
 * SocketOf picks each entry's form and SocketAt fills in the bytes, while entries that yield
 * nothing are skipped.
 */
#include "BusAddress.h"

#include <dbus/dbus.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// A leading NUL names the abstract namespace, and an abstract name is as
// long as it is, with no terminating NUL (unix(7)).
std::optional<TBusSocket> SocketAt(std::string_view Path, bool Abstract) {
  TBusSocket Socket;
  Socket.Address.sun_family = AF_UNIX;
  const size_t Offset = Abstract ? 1 : 0;
  // With Linux's 108-byte sun_path, a path may have 107 bytes and an abstract name 106.
  if (Path.empty() || Offset + Path.size() >= sizeof Socket.Address.sun_path) return std::nullopt;
  std::memcpy(Socket.Address.sun_path + Offset, Path.data(), Path.size());
  // A path's final NUL, already there from the zeroed Address, is counted; an abstract name counts
  // its leading one instead, so eight bytes give offsetof + 9 either way.
  Socket.Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Offset + Path.size() +
                                         (Abstract ? 0 : 1));
  return Socket;
}

std::optional<TBusSocket> SocketOf(DBusAddressEntry* Entry, const std::string& RuntimeDir) {
  if (std::string_view(dbus_address_entry_get_method(Entry)) != "unix") return std::nullopt;
  if (const char* Path = dbus_address_entry_get_value(Entry, "path")) return SocketAt(Path, false);
  if (const char* Name = dbus_address_entry_get_value(Entry, "abstract")) {
    return SocketAt(Name, true);
  }
  const char* Runtime = dbus_address_entry_get_value(Entry, "runtime");
  if (Runtime != nullptr && std::string_view(Runtime) == "yes" && !RuntimeDir.empty()) {
    return SocketAt(RuntimeDir + "/bus", false);
  }
  return std::nullopt;
}

}  // namespace

std::vector<TBusSocket> BusSockets(const std::string& Address, const std::string& RuntimeDir) {
  DBusAddressEntry** Entries = nullptr;
  int Count = 0;
  std::vector<TBusSocket> Sockets;
  if (!dbus_parse_address(Address.c_str(), &Entries, &Count, nullptr)) return Sockets;
  for (int I = 0; I < Count; ++I) {
    if (const auto Socket = SocketOf(Entries[I], RuntimeDir)) Sockets.push_back(*Socket);
  }
  // The sockets hold copies of the bytes, so none points into the freed entries.
  dbus_address_entries_free(Entries);
  return Sockets;
}
