#include "QtLatinLetter.h"

#include <memory>

namespace {

// A lower-case letter of the layout's first level, where an upper-case
// one stands for it too.
xkb_keysym_t Letter(xkb_keymap* Keymap, xkb_keycode_t Key, xkb_layout_index_t Layout) {
  const xkb_keysym_t* Syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(Keymap, Key, Layout, 0, &Syms) < 1) return XKB_KEY_NoSymbol;
  const xkb_keysym_t Sym = xkb_keysym_to_lower(Syms[0]);
  return Sym >= XKB_KEY_a && Sym <= XKB_KEY_z ? Sym : XKB_KEY_NoSymbol;
}

struct TKeymapUnref {
  void operator()(xkb_keymap* Keymap) const { xkb_keymap_unref(Keymap); }
};

}  // namespace

xkb_keysym_t LatinLetter(xkb_keymap* Keymap, xkb_layout_index_t Active, xkb_keycode_t Key,
                         xkb_keymap* Us) {
  if (Keymap != nullptr && xkb_keymap_key_get_name(Keymap, Key) != nullptr) {
    const xkb_layout_index_t Layouts = xkb_keymap_num_layouts_for_key(Keymap, Key);
    if (Active < Layouts) {
      if (const xkb_keysym_t Sym = Letter(Keymap, Key, Active)) return Sym;
    }
    for (xkb_layout_index_t Layout = 0; Layout < Layouts; ++Layout) {
      if (Layout == Active) continue;
      if (const xkb_keysym_t Sym = Letter(Keymap, Key, Layout)) return Sym;
    }
  }
  if (Us == nullptr) return XKB_KEY_NoSymbol;
  // By the key's name (AD01 for the key marked Q): the two keymaps may
  // number their keys otherwise.
  xkb_keycode_t UsKey = Key;
  if (Keymap != nullptr) {
    const char* Name = xkb_keymap_key_get_name(Keymap, Key);
    UsKey = Name != nullptr ? xkb_keymap_key_by_name(Us, Name) : XKB_KEYCODE_INVALID;
  }
  return UsKey != XKB_KEYCODE_INVALID ? Letter(Us, UsKey, 0) : XKB_KEY_NoSymbol;
}

xkb_keymap* UsKeymap() {
  static const std::unique_ptr<xkb_keymap, TKeymapUnref> Us = [] {
    xkb_context* Context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (Context == nullptr) return std::unique_ptr<xkb_keymap, TKeymapUnref>();
    const xkb_rule_names Names{"evdev", "pc105", "us", "", ""};
    std::unique_ptr<xkb_keymap, TKeymapUnref> Keymap(
        xkb_keymap_new_from_names(Context, &Names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    xkb_context_unref(Context);  // the keymap holds its own reference
    return Keymap;
  }();
  return Us.get();
}
