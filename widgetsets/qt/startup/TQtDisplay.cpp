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
#include "WaylandCheck.h"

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

// The round trip Qt's wayland plugin makes first (startup/WaylandCheck.h).
// Empty when it answers.
std::string WaylandProblem(std::chrono::steady_clock::time_point Deadline,
                           std::chrono::milliseconds Budget) {
  return WaylandCheck(Deadline, Budget);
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
