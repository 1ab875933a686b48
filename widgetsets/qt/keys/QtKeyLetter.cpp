/*
 * Finds the Latin letter on a physical key by choosing the keymap that LatinLetter searches. On
 * X11 the server's keymap and state are fetched anew at each call and released on return, so a
 * switched layout counts at the next key. Elsewhere the scan code goes straight to the US layout.
 */
#include "QtKeyLetter.h"

#include <xkbcommon/xkbcommon-x11.h>

#include <QGuiApplication>
#include <memory>

#include "QtLatinLetter.h"

namespace {

struct TUnref {
  void operator()(xkb_context* Context) const { xkb_context_unref(Context); }
  void operator()(xkb_keymap* Keymap) const { xkb_keymap_unref(Keymap); }
  void operator()(xkb_state* State) const { xkb_state_unref(State); }
};

// The server's core keyboard through xkbcommon-x11 on Qt's own connection,
// which Qt has set up for the XKB extension already.
xkb_keysym_t X11KeyLetter(xcb_connection_t* Connection, xkb_keycode_t Key) {
  const int32_t Device = xkb_x11_get_core_keyboard_device_id(Connection);
  // With no keymap, LatinLetter takes Key as the US keymap's own code: 24 is AD01 there and gives
  // q.
  if (Device < 0) return LatinLetter(nullptr, 0, Key, UsKeymap());
  const std::unique_ptr<xkb_context, TUnref> Context(
      xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (!Context) return XKB_KEY_NoSymbol;
  const std::unique_ptr<xkb_keymap, TUnref> Keymap(xkb_x11_keymap_new_from_device(
      Context.get(), Connection, Device, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!Keymap) return LatinLetter(nullptr, 0, Key, UsKeymap());
  const std::unique_ptr<xkb_state, TUnref> State(
      xkb_x11_state_new_from_device(Keymap.get(), Connection, Device));
  // Without a state the first layout counts as active. A key with no layouts gives
  // XKB_LAYOUT_INVALID, which fails LatinLetter's bound check, so the US key of the same name
  // decides.
  const xkb_layout_index_t Active = State ? xkb_state_key_get_layout(State.get(), Key) : 0;
  return LatinLetter(Keymap.get(), Active, Key, UsKeymap());
}

}  // namespace

xkb_keysym_t KeyLetter(uint32_t NativeScanCode) {
  if (const auto* X11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    return X11KeyLetter(X11->connection(), NativeScanCode);
  }
  return LatinLetter(nullptr, 0, NativeScanCode, UsKeymap());
}
