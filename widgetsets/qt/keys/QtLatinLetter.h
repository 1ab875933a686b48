#pragma once

#include <xkbcommon/xkbcommon.h>

// The Latin letter an access key takes from a physical key, as a lower-case
// XKB keysym (XKB_KEY_a to XKB_KEY_z), or XKB_KEY_NoSymbol: the key's letter
// in the active layout of Keymap (the group Active), else in the keymap's
// first other layout that has a Latin letter there, else in the US layout
// (Us) at the key of the same name. So Alt+Q is the key marked Q on a
// keyboard with Cyrillic, Hebrew, Greek or Arabic letters, however many
// layouts the user has.
xkb_keysym_t LatinLetter(xkb_keymap* Keymap, xkb_layout_index_t Active, xkb_keycode_t Key,
                         xkb_keymap* Us);

// The US layout, compiled once on the first call from the system's XKB data;
// nullptr where that data is not installed.
xkb_keymap* UsKeymap();
