#include "TQtXSettingsWatch.h"

#include <QByteArray>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "QtXSettings.h"

namespace {

// xcb hands replies over in malloc'd memory for the caller to free.
struct TFree {
  void operator()(void* Reply) const { std::free(Reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_atom_t Atom(xcb_connection_t* Connection, xcb_intern_atom_cookie_t Cookie) {
  const TReply<xcb_intern_atom_reply_t> Reply(xcb_intern_atom_reply(Connection, Cookie, nullptr));
  return Reply ? Reply->atom : XCB_NONE;
}

xcb_intern_atom_cookie_t Intern(xcb_connection_t* Connection, std::string_view Name) {
  return xcb_intern_atom(Connection, 0, static_cast<uint16_t>(Name.size()), Name.data());
}

}  // namespace

TQtXSettingsWatch::TQtXSettingsWatch(xcb_connection_t* Connection, int Screen,
                                     TFontNameEvent OnFontName)
    : FConnection(Connection), FOnFontName(std::move(OnFontName)) {
  xcb_screen_iterator_t Screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
  for (int I = 0; I < Screen && Screens.rem > 0; ++I) xcb_screen_next(&Screens);
  if (Screens.rem == 0) return;
  FRoot = Screens.data->root;
  // The three names asked at once: one round trip.
  const std::string Selection = "_XSETTINGS_S" + std::to_string(Screen);
  const xcb_intern_atom_cookie_t Cookies[] = {Intern(Connection, Selection),
                                              Intern(Connection, "_XSETTINGS_SETTINGS"),
                                              Intern(Connection, "MANAGER")};
  FSelection = Atom(Connection, Cookies[0]);
  FSettings = Atom(Connection, Cookies[1]);
  FManager = Atom(Connection, Cookies[2]);
  // A manager announces itself to StructureNotify listeners on the root.
  if (FSelection == XCB_NONE || !SelectEvents(FRoot, XCB_EVENT_MASK_STRUCTURE_NOTIFY)) return;
  const TReply<xcb_get_selection_owner_reply_t> Owner(xcb_get_selection_owner_reply(
      Connection, xcb_get_selection_owner(Connection, FSelection), nullptr));
  if (Owner) TakeOwner(Owner->owner);
}

bool TQtXSettingsWatch::SelectEvents(xcb_window_t Window, uint32_t Mask) {
  // Event masks are per client and window, and this is Qt's client: replace
  // its mask with one that holds it.
  const TReply<xcb_get_window_attributes_reply_t> Attributes(xcb_get_window_attributes_reply(
      FConnection, xcb_get_window_attributes(FConnection, Window), nullptr));
  if (!Attributes) return false;
  const uint32_t Wanted = Attributes->your_event_mask | Mask;
  if (Wanted != Attributes->your_event_mask) {
    xcb_change_window_attributes(FConnection, Window, XCB_CW_EVENT_MASK, &Wanted);
  }
  return true;
}

void TQtXSettingsWatch::TakeOwner(xcb_window_t Owner) {
  FOwner = XCB_NONE;
  // The owner may be gone already; a new one announces itself.
  if (Owner == XCB_NONE ||
      !SelectEvents(Owner, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY)) {
    return;
  }
  FOwner = Owner;
  ReadSettings();
}

void TQtXSettingsWatch::ReadSettings() {
  // The whole property, however long (the length is in 32-bit units).
  const TReply<xcb_get_property_reply_t> Reply(
      xcb_get_property_reply(FConnection,
                             xcb_get_property(FConnection, 0, FOwner, FSettings,
                                              XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                             nullptr));
  if (!Reply || Reply->format != 8) return;
  const int Length = xcb_get_property_value_length(Reply.get());
  if (Length <= 0) return;
  const std::span Data(static_cast<const uint8_t*>(xcb_get_property_value(Reply.get())),
                       static_cast<size_t>(Length));
  const std::optional<TXSettings> Settings = ParseXSettings(Data);
  if (!Settings) return;
  const auto Found = Settings->find("Gtk/FontName");
  if (Found == Settings->end()) return;
  if (const auto* Name = std::get_if<std::string>(&Found->second)) FOnFontName(*Name);
}

bool TQtXSettingsWatch::nativeEventFilter(const QByteArray& EventType, void* Message,
                                          qintptr* /*Result*/) {
  if (EventType != "xcb_generic_event_t" || FSelection == XCB_NONE) return false;
  const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
  // The top bit marks an event that another client sent.
  switch (Event->response_type & 0x7FU) {
    case XCB_PROPERTY_NOTIFY: {
      const auto* Change = static_cast<const xcb_property_notify_event_t*>(Message);
      if (FOwner != XCB_NONE && Change->window == FOwner && Change->atom == FSettings) {
        ReadSettings();
      }
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* Client = static_cast<const xcb_client_message_event_t*>(Message);
      // MANAGER: data[1] the selection, data[2] its new owner.
      if (Client->window == FRoot && Client->type == FManager && Client->format == 32 &&
          Client->data.data32[1] == FSelection) {
        TakeOwner(Client->data.data32[2]);
      }
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* Destroyed = static_cast<const xcb_destroy_notify_event_t*>(Message);
      if (Destroyed->window == FOwner) FOwner = XCB_NONE;
      break;
    }
    default:
      break;
  }
  // Qt sees every event as well.
  return false;
}
