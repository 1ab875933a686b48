#include "TXServerParty.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <utility>

TXServerParty::TXServerParty(xcb_connection_t* Connection, std::string Name)
    : FConnection(Connection), FName(std::move(Name)) {}

TXServerParty::~TXServerParty() {
  if (FPending) xcb_discard_reply(FConnection, FSequence);
}

bool TXServerParty::Ask() noexcept {
  if (xcb_connection_has_error(FConnection) != 0) return false;
  FSequence = xcb_get_input_focus(FConnection).sequence;
  FPending = true;
  // Blocks only while the server reads nothing and the socket is full: the
  // backstop's case.
  return xcb_flush(FConnection) > 0;
}

TAnswer TXServerParty::Poll() noexcept {
  void* Reply = nullptr;
  xcb_generic_error_t* Error = nullptr;
  const int In = xcb_poll_for_reply(FConnection, FSequence, &Reply, &Error);
  if (In == 0) {
    return xcb_connection_has_error(FConnection) != 0 ? TAnswer::Failed : TAnswer::Waiting;
  }
  // libxcb also says "no reply will come" for a request that it counts as
  // done, which a server that sends a reply for one request and then holds
  // back the rest of it makes it do: GetInputFocus always has a reply, so
  // none is no answer, and the round trip's bound runs on.
  if (Reply == nullptr && Error == nullptr) return TAnswer::Waiting;
  FPending = false;
  std::free(Reply);
  const bool Refused = Error != nullptr;
  std::free(Error);
  return Refused ? TAnswer::Failed : TAnswer::Answered;
}
