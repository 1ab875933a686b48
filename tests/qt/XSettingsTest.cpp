/*
 * Feeds ParseXSettings properties built byte by byte and checks what it reads or refuses.
 * TProperty writes the header in its constructor, and its chained calls append settings in the
 * chosen byte order. ThreeKinds makes the well-formed sample that is read whole, cut at each
 * length and given a wrong first byte. The count passed to the constructor is written as it
 * stands, so a test can announce more settings than it appends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "settings/QtXSettings.h"

namespace {

// Builds a property as a settings manager writes it, in either byte order.
class TProperty {
 public:
  explicit TProperty(bool BigEndian, uint32_t Count) : FBig(BigEndian) {
    FBytes = {static_cast<uint8_t>(BigEndian ? 1 : 0), 0, 0, 0};
    Card32(7);  // serial
    Card32(Count);
  }
  TProperty& Card8(uint8_t Value) {
    FBytes.push_back(Value);
    return *this;
  }
  // Value 0x0102 becomes 01 02 in big-endian order and 02 01 otherwise; Card32 orders its halves
  // the same way, so 196608 (0x00030000) gives 00 03 00 00 or 00 00 03 00.
  TProperty& Card16(uint16_t Value) {
    return FBig ? Card8(Value >> 8U).Card8(Value & 0xFFU) : Card8(Value & 0xFFU).Card8(Value >> 8U);
  }
  TProperty& Card32(uint32_t Value) {
    return FBig ? Card16(Value >> 16U).Card16(Value & 0xFFFFU)
                : Card16(Value & 0xFFFFU).Card16(Value >> 16U);
  }
  // Pads by the size of the whole buffer, which works because texts start at a multiple of 4:
  // "Xft/DPI", 7 bytes, gets one zero.
  TProperty& Padded(const std::string& Text) {
    FBytes.insert(FBytes.end(), Text.begin(), Text.end());
    while (FBytes.size() % 4 != 0) FBytes.push_back(0);
    return *this;
  }
  // The length written is the name's own, without padding; the closing 3 is the setting's serial.
  TProperty& Head(uint8_t Type, const std::string& Name) {
    return Card8(Type).Card8(0).Card16(static_cast<uint16_t>(Name.size())).Padded(Name).Card32(3);
  }
  TProperty& String(const std::string& Name, const std::string& Value) {
    return Head(1, Name).Card32(static_cast<uint32_t>(Value.size())).Padded(Value);
  }
  const std::vector<uint8_t>& Bytes() const { return FBytes; }

 private:
  bool FBig;
  std::vector<uint8_t> FBytes;
};

TProperty ThreeKinds(bool BigEndian) {
  TProperty P(BigEndian, 3);
  P.Head(0, "Xft/DPI").Card32(196608);
  P.Head(2, "Net/Colour").Card16(1).Card16(2).Card16(3).Card16(0xFFFF);
  // Last, so that a cut in its padding ends the property.
  P.String("Gtk/FontName", "DejaVu Sans 14");
  return P;
}

TEST(XSettingsTest, ReadsEachKindInEitherByteOrder) {
  for (const bool Big : {false, true}) {
    SCOPED_TRACE(Big ? "MSBFirst" : "LSBFirst");
    // The bytes belong to a temporary that ends with this statement, so Settings must not point
    // into them.
    const auto Settings = ParseXSettings(ThreeKinds(Big).Bytes());
    ASSERT_TRUE(Settings);
    ASSERT_EQ(Settings->size(), 3U);
    EXPECT_EQ(std::get<int32_t>(Settings->at("Xft/DPI")), 196608);
    EXPECT_EQ(std::get<std::string>(Settings->at("Gtk/FontName")), "DejaVu Sans 14");
    const std::array<uint16_t, 4> Colour{1, 2, 3, 0xFFFF};
    EXPECT_EQ((std::get<std::array<uint16_t, 4>>(Settings->at("Net/Colour"))), Colour);
  }
}

// Every prefix of a whole property ends inside a field or its padding, or
// before a setting that the count announces.
TEST(XSettingsTest, RefusesEveryCutOfAProperty) {
  // Stops one byte short of the whole; the last two bytes are padding after the 14-byte font name.
  const std::vector<uint8_t> Whole = ThreeKinds(false).Bytes();
  for (size_t Length = 0; Length < Whole.size(); ++Length) {
    EXPECT_FALSE(ParseXSettings(std::span(Whole.data(), Length))) << Length << " bytes";
  }
}

TEST(XSettingsTest, RefusesWhatNoManagerWrites) {
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
  };
  // A length of 0xFFFFFFFF, rounded up to a multiple of 4 in 32 bits, wraps to 0, so a reader must
  // not take that string for an empty one.
  const TCase Cases[] = {
      {"an unknown byte order",
       [] {
         std::vector<uint8_t> B = ThreeKinds(false).Bytes();
         B[0] = 'B';
         return B;
       }()},
      {"an unknown type", TProperty(false, 1).Head(3, "Odd/Kind").Card32(1).Bytes()},
      {"a string longer than the property",
       TProperty(false, 1).Head(1, "Gtk/FontName").Card32(0xFFFFFFFFU).Bytes()},
      {"a name longer than the property",
       TProperty(false, 1).Card8(0).Card8(0).Card16(0xFFFF).Padded("Xft").Bytes()},
      {"more settings than the property holds",
       TProperty(false, 0xFFFFFFFFU).String("Gtk/FontName", "Sans 9").Bytes()},
  };
  for (const TCase& Case : Cases) {
    EXPECT_FALSE(ParseXSettings(Case.Bytes)) << Case.What;
  }
}

TEST(XSettingsTest, ALaterSettingOfTheSameNameHolds) {
  TProperty P(false, 2);
  P.String("Gtk/FontName", "Sans 9").String("Gtk/FontName", "Sans 14");
  const auto Settings = ParseXSettings(P.Bytes());
  ASSERT_TRUE(Settings);
  EXPECT_EQ(std::get<std::string>(Settings->at("Gtk/FontName")), "Sans 14");
}

}  // namespace
