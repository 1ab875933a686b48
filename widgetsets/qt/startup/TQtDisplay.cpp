#include "TQtDisplay.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "MessageText.h"
#include "QtPlatformPlugins.h"
#include "TQtWireSocket.h"

namespace {

// For the Wayland candidates together; the X check's waits are the
// liveness watch's to bound.
constexpr std::chrono::milliseconds DisplayBudget{1500};

std::string Environment(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value != nullptr ? Value : "";
}

std::vector<std::string> Split(std::string_view Text, char Separator) {
  std::vector<std::string> Parts;
  while (!Text.empty()) {
    const size_t End = std::min(Text.find(Separator), Text.size());
    if (End > 0) Parts.emplace_back(Text.substr(0, End));
    Text.remove_prefix(std::min(End + 1, Text.size()));
  }
  return Parts;
}

// The candidates as Qt 6.4 takes them: QT_QPA_PLATFORM's list when set, else
// Wayland ahead of X when WAYLAND_DISPLAY is set (even empty) or the session
// is a Wayland one, else X. Each may carry options after a colon.
std::vector<std::string> Candidates() {
  const std::string Chosen = Environment("QT_QPA_PLATFORM");
  if (!Chosen.empty()) return Split(Chosen, ';');
  if (std::getenv("WAYLAND_DISPLAY") != nullptr || Environment("XDG_SESSION_TYPE") == "wayland") {
    return {"wayland", "xcb"};
  }
  return {"xcb"};
}

std::string NameOf(const std::string& Candidate) {
  std::string Name = Candidate.substr(0, Candidate.find(':'));
  std::transform(Name.begin(), Name.end(), Name.begin(),
                 [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
  return Name;
}

// Asks the compositor at the socket libwayland-client will connect to
// (wl_display_connect: WAYLAND_DISPLAY, by default wayland-0, in
// XDG_RUNTIME_DIR unless it is an absolute path) for its registry, and
// waits for the answer to a sync after it: the round trip Qt's wayland
// plugin makes first. Empty when it answers.
std::string WaylandProblem(TQtWireSocket::TDeadline Deadline, std::chrono::milliseconds Budget) {
  if (std::getenv("WAYLAND_SOCKET") != nullptr) return {};  // a connection handed over
  const char* Name = std::getenv("WAYLAND_DISPLAY");
  std::string Path = Name != nullptr ? Name : "wayland-0";
  if (Path.empty() || Path[0] != '/') {
    const std::string RuntimeDir = Environment("XDG_RUNTIME_DIR");
    if (RuntimeDir.empty()) return "XDG_RUNTIME_DIR is not set";
    Path = RuntimeDir + "/" + Path;
  }
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  if (Path.size() >= sizeof Address.sun_path) {
    return "the socket path " + Quoted(Path) + " is too long";
  }
  std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
  TQtWireSocket Socket(Deadline);
  using TResult = TQtWireSocket::TResult;
  TResult Result = Socket.Connect(AF_UNIX, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
  if (Result == TResult::Refused || Result == TResult::Failed) {
    return "no compositor at " + Quoted(Path) + ": " + std::strerror(Socket.Error());
  }
  // wl_display.get_registry(new id 2), then wl_display.sync(new id 3): each
  // the object, the size and opcode, the argument.
  constexpr uint32_t Requests[] = {1, (12U << 16) | 1, 2, 1, (12U << 16) | 0, 3};
  if (Result == TResult::Done) {
    Result = Socket.Send({reinterpret_cast<const char*>(Requests), sizeof Requests});
  }
  while (Result == TResult::Done) {
    uint32_t Header[2] = {};
    Result = Socket.Receive(Header, sizeof Header);
    const uint32_t Size = Header[1] >> 16, Opcode = Header[1] & 0xFFFF;
    if (Result != TResult::Done) break;
    if (Size < sizeof Header) return "the compositor at " + Quoted(Path) + " spoke no Wayland";
    std::string Body;
    Result = Socket.ReceiveInto(Body, Size - sizeof Header);
    if (Result != TResult::Done) break;
    if (Header[0] == 3 && Opcode == 0) return {};  // wl_callback.done
    if (Header[0] == 1 && Opcode == 0) {
      // wl_display.error: the object, the code, then the message.
      return "the compositor at " + Quoted(Path) + " refused: " +
             Quoted(Body.size() > 12 ? Body.substr(12, Body.find('\0', 12) - 12) : "");
    }
  }
  return "the compositor at " + Quoted(Path) + " " +
         TQtWireSocket::Describe(Result, Socket.Error(), Budget);
}

std::string Joined(const std::vector<std::string>& Parts, std::string_view Separator) {
  std::string Text;
  for (const std::string& Part : Parts) Text += (Text.empty() ? "" : std::string(Separator)) + Part;
  return Text;
}

}  // namespace

TQtDisplay::TQtDisplay() {
  const std::vector<std::string> Tried = Candidates();
  const std::string Chosen = Environment("QT_QPA_PLATFORM");
  if (Chosen.empty() && Tried.size() == 1 && Environment("DISPLAY").empty()) {
    throw Exception("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  }
  if (Tried.empty()) {
    throw Exception("cannot open a window: the platform list QT_QPA_PLATFORM=" + Quoted(Chosen) +
                    " is empty");
  }
  const auto End = std::chrono::steady_clock::now() + DisplayBudget;
  std::vector<std::string> Problems;
  for (auto Candidate = Tried.begin(); Candidate != Tried.end(); ++Candidate) {
    const std::string Name = NameOf(*Candidate);
    // What is left is shared by the compositors still to be asked.
    const auto Asked = std::count_if(Candidate, Tried.end(), [](const std::string& C) {
      return NameOf(C).starts_with("wayland");
    });
    const auto Budget = std::chrono::duration_cast<std::chrono::milliseconds>(
        (End - std::chrono::steady_clock::now()) / std::max<std::ptrdiff_t>(Asked, 1));
    const auto Deadline = std::chrono::steady_clock::now() + Budget;
    std::string Problem;
    if (!PlatformPluginInstalled(Name)) {
      const std::vector<std::string> Installed = InstalledPlatformNames();
      Problem = "no installed Qt platform plugin provides it; " +
                (Installed.empty() ? "none is installed" : "there are " + Joined(Installed, ", "));
    } else if (Name.starts_with("wayland")) {
      Problem = WaylandProblem(Deadline, Budget);
    } else if (Name == "xcb") {
      Problem = FX.Open(Environment("DISPLAY"));
    }
    if (Problem.empty()) {
      FPlatform = Joined(std::vector<std::string>(Candidate, Tried.end()), ";");
      return;
    }
    Problems.push_back(Shortened(*Candidate) + " (" + Problem + ")");
  }
  throw Exception("cannot open a window: tried " + Joined(Problems, "; "));
}
