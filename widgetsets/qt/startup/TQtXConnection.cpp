#include "TQtXConnection.h"

#include <X11/Xauth.h>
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
  bool Local = false;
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
  Name.Local = (Host.empty() || Host == "unix") && (Protocol.empty() || Protocol == "unix");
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
// XAUTHORITY (or ~/.Xauthority) holds for this host's display Number, as
// libxcb sends it for a local display; without one the server decides (by
// xhost, say) and a refusal comes back as its reason.
std::string SetupRequest(unsigned Number) {
  std::string Request;
  Request += std::endian::native == std::endian::little ? 'l' : 'B';
  Request += '\0';
  Append<uint16_t>(Request, 11);
  Append<uint16_t>(Request, 0);
  char Host[256] = {};
  gethostname(Host, sizeof Host - 1);
  const std::string NumberText = std::to_string(Number);
  char CookieName[] = "MIT-MAGIC-COOKIE-1";
  char* Names[] = {CookieName};
  const int Lengths[] = {static_cast<int>(std::strlen(CookieName))};
  Xauth* Auth = XauGetBestAuthByAddr(FamilyLocal, static_cast<unsigned>(std::strlen(Host)), Host,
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

// The root window's AT_SPI_BUS, where Qt looks for the accessibility bus on
// X: InternAtom (only if it exists), then GetProperty of type STRING.
TResult ReadAccessibilityBus(TQtWireSocket& Socket, uint32_t Root, std::string& Bus) {
  const std::string_view Name = "AT_SPI_BUS";
  std::string Request;
  Append<uint8_t>(Request, 16);
  Append<uint8_t>(Request, 1);
  Append<uint16_t>(Request, static_cast<uint16_t>(2 + (Name.size() + 3) / 4));
  Append<uint16_t>(Request, static_cast<uint16_t>(Name.size()));
  Append<uint16_t>(Request, 0);
  Request += Name;
  Pad(Request);
  std::string Reply;
  TResult Result = Socket.Send(Request);
  if (Result == TResult::Done) Result = ReceiveReply(Socket, Reply);
  if (Result != TResult::Done || Reply.empty() || Read<uint32_t>(Reply, 8) == XCB_ATOM_NONE) {
    return Result;
  }
  Request.clear();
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

TQtXConnection::~TQtXConnection() {
  if (FXcb != nullptr) xcb_disconnect(FXcb);
}

std::string TQtXConnection::Open(const std::string& Display, TQtWireSocket::TDeadline Deadline,
                                 std::chrono::milliseconds Budget) {
  if (Display.empty()) return "DISPLAY is not set";
  const std::optional<TDisplayName> Name = Parse(Display);
  if (!Name) return "cannot open the X display " + Quoted(Display);
  if (Name->Local) return OpenLocal(Display, Name->Number, Name->Screen, Deadline, Budget);
  return OpenRemote(Display, Name->Screen);
}

std::string TQtXConnection::OpenLocal(const std::string& Display, unsigned Number, long long Screen,
                                      TQtWireSocket::TDeadline Deadline,
                                      std::chrono::milliseconds Budget) {
  const std::string Named = "the X display " + Quoted(Display);
  // libxcb tries the abstract socket first, then the file.
  const std::string Path = "/tmp/.X11-unix/X" + std::to_string(Number);
  TResult Result = TResult::Refused;
  int Error = 0;
  for (const size_t Offset : {1U, 0U}) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path + Offset, Path.c_str(), Path.size() + 1);
    // An abstract name is its leading NUL and the path, a file's path ends
    // with a NUL: the same length either way.
    const auto Length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Path.size() + 1);
    FSocket = std::make_unique<TQtWireSocket>(Deadline);
    Result = FSocket->Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), Length);
    Error = FSocket->Error();
    if (Result != TResult::Refused) break;
  }
  if (Result == TResult::Refused) return "cannot open the X display " + Quoted(Display);
  if (Result == TResult::Failed) {
    return "cannot open the X display " + Quoted(Display) + ": " +
           TQtWireSocket::Describe(Result, Error, Budget);
  }
  std::string Reply;
  if (Result == TResult::Done) Result = FSocket->Send(SetupRequest(Number));
  if (Result == TResult::Done) Result = FSocket->ReceiveInto(Reply, 8);
  if (Result == TResult::Done)
    Result = FSocket->ReceiveInto(Reply, 4 * size_t{Read<uint16_t>(Reply, 6)});
  if (Result == TResult::Done && Reply[0] != 1) {
    // Failed (0) or Authenticate (2): the reason follows the header.
    const size_t Length = Reply[0] == 0 ? Read<uint8_t>(Reply, 1) : Reply.size() - 8;
    return Named + " refused the connection: " +
           Quoted(Reply.substr(8, std::min(Length, Reply.size() - 8)));
  }
  if (Result != TResult::Done) {
    return Named + " " + TQtWireSocket::Describe(Result, FSocket->Error(), Budget);
  }
  const uint32_t Root = RootOf(Reply, Screen);
  if (Root == 0) return Named + " has no screen " + std::to_string(Screen);
  Result = ReadAccessibilityBus(*FSocket, Root, FAccessibilityBus);
  if (Result != TResult::Done) {
    return Named + " " + TQtWireSocket::Describe(Result, FSocket->Error(), Budget);
  }
  return {};
}

std::string TQtXConnection::OpenRemote(const std::string& Display, long long Screen) {
  int Default = 0;
  xcb_connection_t* Tried = xcb_connect(Display.c_str(), &Default);
  if (xcb_connection_has_error(Tried) != 0) {
    xcb_disconnect(Tried);
    return "cannot open the X display " + Quoted(Display);
  }
  FXcb = Tried;
  xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(FXcb));
  if (Screen < 0 || Screen >= Screens.rem) {
    return "the X display " + Quoted(Display) + " has no screen " + std::to_string(Screen);
  }
  for (long long I = 0; I < Screen; ++I) xcb_screen_next(&Screens);
  const std::string_view Name = "AT_SPI_BUS";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Atom(
      xcb_intern_atom_reply(FXcb, xcb_intern_atom(FXcb, 1, Name.size(), Name.data()), nullptr),
      &std::free);
  if (!Atom || Atom->atom == XCB_ATOM_NONE) return {};
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Property(
      xcb_get_property_reply(
          FXcb, xcb_get_property(FXcb, 0, Screens.data->root, Atom->atom, XCB_ATOM_STRING, 0, 4096),
          nullptr),
      &std::free);
  if (Property && Property->format == 8) {
    FAccessibilityBus =
        std::string(static_cast<const char*>(xcb_get_property_value(Property.get())),
                    static_cast<size_t>(xcb_get_property_value_length(Property.get())));
  }
  return {};
}
