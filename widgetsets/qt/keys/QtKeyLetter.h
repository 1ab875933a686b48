#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>

// The Latin letter (QtLatinLetter.h) of the physical key that Qt reports by
// its native scan code, in the keymap the window system has now: on X11 the
// server's, with all its layouts and the one active; elsewhere the US layout
// alone, by the same key code (Qt hands over XKB's numbering, evdev's plus
// 8). Asks the X server each time: for access keys, not for typing.
xkb_keysym_t KeyLetter(uint32_t NativeScanCode);
