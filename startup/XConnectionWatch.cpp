/*
 * Puts the executable's own xcb_connect and xcb_disconnect in front of libxcb's and passes each
 * call on to the real one. Until start-up ends, a connection's set-up runs under a TBlockingCall,
 * and one that succeeds is entered in Watched and handed to the liveness watch. Disconnecting
 * takes it out of both.
 */
#include "XConnectionWatch.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "MessageText.h"
#include "StartupGuard.h"
#include "TBlockingCall.h"
#include "TXServerParty.h"

namespace {

// Guards Watched against connects and disconnects on different threads.
std::mutex Lock;
std::vector<std::pair<xcb_connection_t*, std::shared_ptr<TXServerParty>>> Watched;

template <class TFunction>
TFunction* Next(const char* Name) {
  // RTLD_NEXT looks past the executable's own definition, which would otherwise be found again and
  // call itself without end.
  return reinterpret_cast<TFunction*>(dlsym(RTLD_NEXT, Name));
}

}  // namespace

std::string XServerName(const char* Display) {
  if (Display == nullptr || *Display == '\0') Display = std::getenv("DISPLAY");
  return "the X display " + Quoted(Display != nullptr ? Display : "");
}

extern "C" [[gnu::visibility("default")]] xcb_connection_t* xcb_connect(const char* Display,
                                                                        int* Screen) {
  static auto* const Connect = Next<xcb_connection_t*(const char*, int*)>("xcb_connect");
  if (StartupEnded()) return Connect(Display, Screen);
  const std::string Name = XServerName(Display);
  xcb_connection_t* Connection = nullptr;
  {
    const TBlockingCall SetUp(Name);
    Connection = Connect(Display, Screen);
  }
  if (xcb_connection_has_error(Connection) == 0) {
    auto Party = std::make_shared<TXServerParty>(Connection, Name);
    const std::lock_guard Hold(Lock);
    Watched.emplace_back(Connection, Party);
    WatchParty(std::move(Party));
  }
  return Connection;
}

extern "C" [[gnu::visibility("default")]] void xcb_disconnect(xcb_connection_t* Connection) {
  static auto* const Disconnect = Next<void(xcb_connection_t*)>("xcb_disconnect");
  {
    const std::lock_guard Hold(Lock);
    const auto Found = std::find_if(Watched.begin(), Watched.end(),
                                    [Connection](const auto& W) { return W.first == Connection; });
    if (Found != Watched.end()) {
      // Done before Disconnect frees the connection, on which the party's destructor may still
      // discard a reply.
      ForgetParty(Found->second.get());
      Watched.erase(Found);
    }
  }
  Disconnect(Connection);
}
