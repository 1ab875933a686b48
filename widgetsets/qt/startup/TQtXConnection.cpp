#include "TQtXConnection.h"

#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "MessageText.h"

namespace {

using TResult = TQtWireSocket::TResult;

constexpr size_t MaxReply = 1 << 20;

// What DISPLAY names, as libxcb reads it: [[protocol/]host]:number[.screen].
struct TDisplayName {
  // Empty for a local socket.
  std::string Host;
  unsigned Number = 0;
  long long Screen = 0;
  std::string ScreenText = "0";
};

// Whether Text is an optional minus sign and decimal digits; the value, held
// at the limits of long long, in Value.
bool ReadInteger(std::string_view Text, long long& Value) {
  const bool Negative = Text.starts_with('-');
  if (Negative) Text.remove_prefix(1);
  if (Text.empty()) return false;
  Value = 0;
  for (const char C : Text) {
    if (std::isdigit(static_cast<unsigned char>(C)) == 0) return false;
    if (Value < 1'000'000'000'000LL) Value = Value * 10 + (C - '0');
  }
  if (Negative) Value = -Value;
  return true;
}

std::optional<TDisplayName> Parse(std::string_view Display) {
  const size_t Colon = Display.rfind(':');
  if (Colon == std::string_view::npos) return std::nullopt;
  std::string_view Host = Display.substr(0, Colon);
  std::string_view Protocol;
  if (const size_t Slash = Host.rfind('/'); Slash != std::string_view::npos) {
    Protocol = Host.substr(0, Slash);
    Host.remove_prefix(Slash + 1);
  }
  TDisplayName Name;
  if (Protocol == "unix" || (Protocol.empty() && Host == "unix")) Host = {};
  Name.Host = Host;
  std::string_view Rest = Display.substr(Colon + 1);
  const size_t Dot = Rest.find('.');
  long long Number = 0;
  if (!ReadInteger(Rest.substr(0, Dot), Number) || Number < 0 || Number > 65535) {
    return std::nullopt;
  }
  Name.Number = static_cast<unsigned>(Number);
  if (Dot != std::string_view::npos) {
    Name.ScreenText = Rest.substr(Dot + 1);
    if (!ReadInteger(Name.ScreenText, Name.Screen)) return std::nullopt;
  }
  return Name;
}

template <class T>
T Read(const std::string& Bytes, size_t Offset) {
  T Value{};
  if (Offset + sizeof Value <= Bytes.size())
    std::memcpy(&Value, Bytes.data() + Offset, sizeof Value);
  return Value;
}

template <class T>
void Append(std::string& Bytes, T Value) {
  Bytes.append(reinterpret_cast<const char*>(&Value), sizeof Value);
}

void Pad(std::string& Bytes) { Bytes.resize((Bytes.size() + 3) / 4 * 4, '\0'); }

// The connection set-up request with the MIT-MAGIC-COOKIE-1 entry that
// XAUTHORITY (or ~/.Xauthority) holds for display Number at the server's
// address, looked up as libxcb looks it up: by this host's name for a local
// socket or the loopback address, else by the address the socket is
// connected to. Without one the server decides (by xhost, say) and a
// refusal comes back as its reason.
std::string SetupRequest(int Fd, unsigned Number) {
  std::string Request;
  Request += std::endian::native == std::endian::little ? 'l' : 'B';
  Request += '\0';
  Append<uint16_t>(Request, 11);
  Append<uint16_t>(Request, 0);
  char Host[256] = {};
  gethostname(Host, sizeof Host - 1);
  unsigned Family = FamilyLocal;
  std::string Address = Host;
  sockaddr_storage Peer{};
  socklen_t PeerLength = sizeof Peer;
  if (getpeername(Fd, reinterpret_cast<sockaddr*>(&Peer), &PeerLength) == 0) {
    if (Peer.ss_family == AF_INET) {
      const in_addr& Ip = reinterpret_cast<const sockaddr_in&>(Peer).sin_addr;
      if (Ip.s_addr != htonl(INADDR_LOOPBACK)) {
        Family = XCB_FAMILY_INTERNET;
        Address.assign(reinterpret_cast<const char*>(&Ip), sizeof Ip);
      }
    } else if (Peer.ss_family == AF_INET6) {
      const in6_addr& Ip = reinterpret_cast<const sockaddr_in6&>(Peer).sin6_addr;
      if (IN6_IS_ADDR_V4MAPPED(&Ip)) {
        in_addr V4{};
        std::memcpy(&V4, Ip.s6_addr + 12, sizeof V4);
        if (V4.s_addr != htonl(INADDR_LOOPBACK)) {
          Family = XCB_FAMILY_INTERNET;
          Address.assign(reinterpret_cast<const char*>(&V4), sizeof V4);
        }
      } else if (!IN6_IS_ADDR_LOOPBACK(&Ip)) {
        Family = XCB_FAMILY_INTERNET_6;
        Address.assign(reinterpret_cast<const char*>(&Ip), sizeof Ip);
      }
    }
  }
  const std::string NumberText = std::to_string(Number);
  char CookieName[] = "MIT-MAGIC-COOKIE-1";
  char* Names[] = {CookieName};
  const int Lengths[] = {static_cast<int>(std::strlen(CookieName))};
  Xauth* Auth = XauGetBestAuthByAddr(Family, static_cast<unsigned>(Address.size()), Address.data(),
                                     static_cast<unsigned>(NumberText.size()), NumberText.c_str(),
                                     1, Names, Lengths);
  const std::string Name = Auth != nullptr ? std::string(Auth->name, Auth->name_length) : "";
  const std::string Data = Auth != nullptr ? std::string(Auth->data, Auth->data_length) : "";
  if (Auth != nullptr) XauDisposeAuth(Auth);
  Append<uint16_t>(Request, static_cast<uint16_t>(Name.size()));
  Append<uint16_t>(Request, static_cast<uint16_t>(Data.size()));
  Append<uint16_t>(Request, 0);
  Request += Name;
  Pad(Request);
  Request += Data;
  Pad(Request);
  return Request;
}

// The root window of screen Screen in a successful set-up reply (the 8-byte
// header, then the rest); 0 when the server has no such screen.
uint32_t RootOf(const std::string& Reply, long long Screen) {
  const auto VendorLength = Read<uint16_t>(Reply, 24);
  const auto Screens = Read<uint8_t>(Reply, 28);
  const auto Formats = Read<uint8_t>(Reply, 29);
  if (Screen < 0 || Screen >= Screens) return 0;
  size_t Offset = 40 + (VendorLength + 3U) / 4 * 4 + 8U * Formats;
  for (long long I = 0; I < Screen; ++I) {
    const auto Depths = Read<uint8_t>(Reply, Offset + 39);
    Offset += 40;
    for (unsigned D = 0; D < Depths; ++D) Offset += 8 + 24U * Read<uint16_t>(Reply, Offset + 2);
  }
  return Offset + 4 <= Reply.size() ? Read<uint32_t>(Reply, Offset) : 0;
}

// The reply to the last request sent, events skipped; an X error is an
// empty reply.
TResult ReceiveReply(TQtWireSocket& Socket, std::string& Reply) {
  for (;;) {
    Reply.clear();
    if (const TResult Result = Socket.ReceiveInto(Reply, 32); Result != TResult::Done)
      return Result;
    if (Reply[0] == 0) {
      Reply.clear();
      return TResult::Done;
    }
    if (Reply[0] == 1) {
      // The replies asked for are 32 bytes, a property's up to 16 KiB more:
      // a server that promises gigabytes is not believed.
      const size_t More = 4 * size_t{Read<uint32_t>(Reply, 4)};
      if (More > MaxReply) return TResult::Garbled;
      return Socket.ReceiveInto(Reply, More);
    }
  }
}

// The first half of reading the root window's AT_SPI_BUS, where Qt looks
// for the accessibility bus on X: InternAtom, only if the atom exists. It
// names no window, so it goes out with the connection set-up, and the server
// answers it right after the set-up reply (a server that refuses the
// connection closes it unread).
std::string AccessibilityBusAtomRequest() {
  const std::string_view Name = "AT_SPI_BUS";
  std::string Request;
  Append<uint8_t>(Request, 16);
  Append<uint8_t>(Request, 1);
  Append<uint16_t>(Request, static_cast<uint16_t>(2 + (Name.size() + 3) / 4));
  Append<uint16_t>(Request, static_cast<uint16_t>(Name.size()));
  Append<uint16_t>(Request, 0);
  Request += Name;
  Pad(Request);
  return Request;
}

// The second half: the reply to AccessibilityBusAtomRequest, then, when the
// atom exists, GetProperty of type STRING on the root window.
TResult ReadAccessibilityBus(TQtWireSocket& Socket, uint32_t Root, std::string& Bus) {
  std::string Reply;
  TResult Result = ReceiveReply(Socket, Reply);
  if (Result != TResult::Done || Reply.empty() || Read<uint32_t>(Reply, 8) == XCB_ATOM_NONE) {
    return Result;
  }
  std::string Request;
  Append<uint8_t>(Request, 20);
  Append<uint8_t>(Request, 0);
  Append<uint16_t>(Request, 6);
  Append<uint32_t>(Request, Root);
  Append<uint32_t>(Request, Read<uint32_t>(Reply, 8));
  Append<uint32_t>(Request, XCB_ATOM_STRING);
  Append<uint32_t>(Request, 0);
  Append<uint32_t>(Request, 4096);
  Result = Socket.Send(Request);
  if (Result == TResult::Done) Result = ReceiveReply(Socket, Reply);
  if (Result == TResult::Done && !Reply.empty() && Read<uint8_t>(Reply, 1) == 8) {
    Bus = Reply.substr(32, std::min<size_t>(Read<uint32_t>(Reply, 16), Reply.size() - 32));
  }
  return Result;
}

}  // namespace

std::string TQtXConnection::Open(const std::string& Display, TQtWireSocket::TDeadline Deadline,
                                 std::chrono::milliseconds Budget) {
  if (Display.empty()) return "DISPLAY is not set";
  const std::optional<TDisplayName> Name = Parse(Display);
  if (!Name) return "cannot open the X display " + Quoted(Display);
  TResult Result = TResult::Refused;
  int Error = 0;
  if (Name->Host.empty()) {
    // libxcb tries the abstract socket first, then the file.
    const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Name->Number);
    for (const size_t Offset : {1U, 0U}) {
      sockaddr_un Address{};
      Address.sun_family = AF_UNIX;
      std::memcpy(Address.sun_path + Offset, Path.c_str(), Path.size() + 1);
      // An abstract name is its leading NUL and the path, a file's path
      // ends with a NUL: the same length either way.
      const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Path.size() + 1);
      FSocket = std::make_unique<TQtWireSocket>(Deadline);
      Result = FSocket->Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), Length);
      Error = FSocket->Error();
      if (Result != TResult::Refused) break;
    }
  } else {
    // As libxcb: each address of the host in turn, port 6000 + the number.
    // The name lookup itself has no deadline: the watchdog's.
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* Found = nullptr;
    const std::string Port = std::to_string(6000 + Name->Number);
    if (getaddrinfo(Name->Host.c_str(), Port.c_str(), &Hints, &Found) == 0) {
      for (const addrinfo* At = Found; At != nullptr; At = At->ai_next) {
        FSocket = std::make_unique<TQtWireSocket>(Deadline);
        Result = FSocket->Connect(At->ai_family, At->ai_addr, At->ai_addrlen);
        Error = FSocket->Error();
        if (Result != TResult::Refused) break;
      }
      freeaddrinfo(Found);
    }
  }
  if (Result == TResult::Refused) return "cannot open the X display " + Quoted(Display);
  if (Result == TResult::Failed) {
    return "cannot open the X display " + Quoted(Display) + ": " +
           TQtWireSocket::Describe(Result, Error, Budget);
  }
  const std::string Named = "the X display " + Quoted(Display);
  std::string Reply;
  if (Result == TResult::Done) {
    Result =
        FSocket->Send(SetupRequest(FSocket->Fd(), Name->Number) + AccessibilityBusAtomRequest());
  }
  if (Result == TResult::Done) Result = FSocket->ReceiveInto(Reply, 8);
  if (Result == TResult::Done) {
    Result = FSocket->ReceiveInto(Reply, 4 * size_t{Read<uint16_t>(Reply, 6)});
  }
  if (Result == TResult::Done && Reply[0] != 1) {
    // Failed (0) or Authenticate (2): the reason follows the header.
    const size_t Length = Reply[0] == 0 ? Read<uint8_t>(Reply, 1) : Reply.size() - 8;
    return Named + " refused the connection: " +
           Quoted(Reply.substr(8, std::min(Length, Reply.size() - 8)));
  }
  if (Result != TResult::Done) {
    return Named + " " + TQtWireSocket::Describe(Result, FSocket->Error(), Budget);
  }
  const uint32_t Root = RootOf(Reply, Name->Screen);
  if (Root == 0) return Named + " has no screen " + std::to_string(Name->Screen);
  Result = ReadAccessibilityBus(*FSocket, Root, FAccessibilityBus);
  if (Result != TResult::Done) {
    return Named + " " + TQtWireSocket::Describe(Result, FSocket->Error(), Budget);
  }
  return {};
}
