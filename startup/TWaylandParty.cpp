#include "TWaylandParty.h"

#include <poll.h>
#include <sys/socket.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "MessageText.h"

namespace {

std::string Logged;

void KeepLine(const char* Format, va_list Arguments) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Arguments);
  Logged += Text;
}

void WriteLine(const char* Format, va_list Arguments) {
  char Text[512];
  std::vsnprintf(Text, sizeof Text, Format, Arguments);
  std::string Line = Text;
  while (!Line.empty() && Line.back() == '\n') Line.pop_back();
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Shortened(Line).c_str());
}

// The text of a wl_display.error as the library logs it:
// "wl_display@1: error 0: TEXT\n".
std::string ErrorText(const std::string& Log) {
  const size_t Error = Log.find(": error ");
  const size_t Colon = Error == std::string::npos ? Error : Log.find(": ", Error + 8);
  if (Colon == std::string::npos) return {};
  std::string Text = Log.substr(Colon + 2);
  if (!Text.empty() && Text.back() == '\n') Text.pop_back();
  return Text;
}

void OnDone(void* Data, wl_callback* /*Callback*/, uint32_t /*Serial*/) {
  *static_cast<bool*>(Data) = true;
}
const wl_callback_listener SyncListener = {OnDone};

// The first event a compositor sends is for one of the first round trip's
// objects: the display (1), the registry (2) or the sync's callback (3),
// and an event is at least its 8-byte header, in whole 4-byte words.
// Looked at before the library reads it, which skips events for objects it
// does not know.
bool StartsLikeWayland(int Fd) {
  uint32_t Header[2] = {};
  if (recv(Fd, Header, sizeof Header, MSG_PEEK | MSG_DONTWAIT) != sizeof Header) return true;
  const uint32_t Size = Header[1] >> 16;
  return Header[0] >= 1 && Header[0] <= 3 && Size >= sizeof Header && Size % 4 == 0;
}

}  // namespace

void TWaylandParty::KeepLog(bool Keep) {
  Logged.clear();
  wl_log_set_handler_client(Keep ? KeepLine : WriteLine);
}

TWaylandParty::TWaylandParty(int Fd) : FDisplay(wl_display_connect_to_fd(Fd)) {
  if (FDisplay == nullptr) FProblem = std::string("could not be asked: ") + std::strerror(errno);
}

TWaylandParty::~TWaylandParty() {
  if (FSync != nullptr) wl_callback_destroy(FSync);
  if (FRegistry != nullptr) wl_registry_destroy(FRegistry);
  if (FDisplay != nullptr) wl_display_disconnect(FDisplay);
}

int TWaylandParty::Fd() const noexcept {
  return FDisplay != nullptr ? wl_display_get_fd(FDisplay) : -1;
}

bool TWaylandParty::Ask() noexcept {
  if (FDisplay == nullptr) return false;
  if (FRegistry == nullptr) FRegistry = wl_display_get_registry(FDisplay);
  if (FSync != nullptr) wl_callback_destroy(FSync);
  FDone = false;
  FSync = wl_display_sync(FDisplay);
  if (FRegistry == nullptr || FSync == nullptr) return false;
  wl_callback_add_listener(FSync, &SyncListener, &FDone);
  return wl_display_flush(FDisplay) >= 0 || errno == EAGAIN;
}

// A protocol error (whose errno follows its code) is the compositor's
// refusal, in its own words.
TAnswer TWaylandParty::Failed() {
  const int Error = wl_display_get_error(FDisplay);
  if (const std::string Text = ErrorText(Logged); !Text.empty()) {
    FProblem = "refused: " + Quoted(Text);
  } else if (Error == EPIPE || Error == ECONNRESET) {
    FProblem = "closed the connection";
  } else if (Error == ENOMEM || Error == EMFILE || Error == ENFILE) {
    FProblem = std::string("could not be asked: ") + std::strerror(Error);
  } else {
    FProblem = "spoke no Wayland";
  }
  return TAnswer::Failed;
}

TAnswer TWaylandParty::Poll() noexcept {
  if (FDisplay == nullptr || !FProblem.empty()) return TAnswer::Failed;
  while (wl_display_prepare_read(FDisplay) != 0) {
    if (wl_display_dispatch_pending(FDisplay) < 0) return Failed();
  }
  if (FDone || (wl_display_flush(FDisplay) < 0 && errno != EAGAIN)) {
    wl_display_cancel_read(FDisplay);
    return FDone ? TAnswer::Answered : Failed();
  }
  pollfd Ready{wl_display_get_fd(FDisplay), POLLIN, 0};
  if (poll(&Ready, 1, 0) <= 0 || (Ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
    wl_display_cancel_read(FDisplay);
    return TAnswer::Waiting;
  }
  if (!FJudged) {
    FJudged = true;
    if (!StartsLikeWayland(Ready.fd)) {
      wl_display_cancel_read(FDisplay);
      FProblem = "spoke no Wayland";
      return TAnswer::Failed;
    }
  }
  if (wl_display_read_events(FDisplay) < 0 || wl_display_dispatch_pending(FDisplay) < 0) {
    return Failed();
  }
  return FDone ? TAnswer::Answered : TAnswer::Waiting;
}
