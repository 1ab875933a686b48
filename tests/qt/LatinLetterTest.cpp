#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "keys/QtLatinLetter.h"

namespace {

struct TUnref {
  void operator()(xkb_context* Context) const { xkb_context_unref(Context); }
  void operator()(xkb_keymap* Keymap) const { xkb_keymap_unref(Keymap); }
};

std::unique_ptr<xkb_keymap, TUnref> Keymap(const char* Layouts) {
  const std::unique_ptr<xkb_context, TUnref> Context(
      xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  const xkb_rule_names Names{"evdev", "pc105", Layouts, "", ""};
  return std::unique_ptr<xkb_keymap, TUnref>(
      xkb_keymap_new_from_names(Context.get(), &Names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

struct TCase {
  const char* Layouts;
  const char* Key;
  xkb_layout_index_t Active;
  xkb_keysym_t Letter;
};

// The letter each physical key gives an access key.
const TCase Cases[] = {
    {"us", "AD01", 0, XKB_KEY_q},
    // German swaps Y and Z: the key's own letter, not the US one.
    {"de", "AB01", 0, XKB_KEY_y},
    // No Latin letters at all: the US layout's, over the "/" and ";" that
    // Hebrew and Greek put on the key marked Q.
    {"ru", "AD01", 0, XKB_KEY_q},
    {"il", "AD01", 0, XKB_KEY_q},
    {"gr", "AD01", 0, XKB_KEY_q},
    {"ara", "AD01", 0, XKB_KEY_q},
    // Another layout of the keymap has a Latin letter there: French's, not
    // the US one.
    {"ru,fr", "AC01", 0, XKB_KEY_q},
    {"fr,ru", "AD01", 1, XKB_KEY_a},
    // Upper-case where the layout's first level is.
    {"us", "AC05", 0, XKB_KEY_g},
    // Keys with no letter in any layout.
    {"us", "AE01", 0, XKB_KEY_NoSymbol},
    {"ru", "AE01", 0, XKB_KEY_NoSymbol},
    {"ru", "SPCE", 0, XKB_KEY_NoSymbol},
};

TEST(LatinLetterTest, EachKeyGivesTheLetterOfItsLatinLayout) {
  xkb_keymap* Us = UsKeymap();
  ASSERT_NE(Us, nullptr) << "the XKB data (xkb-data) is not installed";
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Layouts) + " " + Case.Key);
    const auto Map = Keymap(Case.Layouts);
    ASSERT_NE(Map, nullptr);
    const xkb_keycode_t Key = xkb_keymap_key_by_name(Map.get(), Case.Key);
    ASSERT_NE(Key, XKB_KEYCODE_INVALID);
    EXPECT_EQ(LatinLetter(Map.get(), Case.Active, Key, Us), Case.Letter);
  }
}

TEST(LatinLetterTest, WithoutTheWindowSystemsKeymapTheUsLayoutsByCode) {
  xkb_keymap* Us = UsKeymap();
  ASSERT_NE(Us, nullptr);
  // evdev's 16 plus 8 is the key marked Q; 0 and a code past every key are
  // none.
  EXPECT_EQ(LatinLetter(nullptr, 0, 24, Us), XKB_KEY_q);
  EXPECT_EQ(LatinLetter(nullptr, 0, 0, Us), XKB_KEY_NoSymbol);
  EXPECT_EQ(LatinLetter(nullptr, 0, 100000, Us), XKB_KEY_NoSymbol);
  // A code that the window system's keymap has no key for.
  const auto Map = Keymap("ru");
  EXPECT_EQ(LatinLetter(Map.get(), 0, 100000, Us), XKB_KEY_NoSymbol);
  EXPECT_EQ(LatinLetter(nullptr, 0, 24, nullptr), XKB_KEY_NoSymbol);
}

}  // namespace
