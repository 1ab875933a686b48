#include "QtXSettings.h"

namespace {

// Reads the property front to back; every read checks what is left first.
class TReader {
 public:
  TReader(std::span<const uint8_t> AData, bool ABigEndian) : FData(AData), FBig(ABigEndian) {}

  bool Skip(size_t Count) {
    if (Count > FData.size()) return false;
    FData = FData.subspan(Count);
    return true;
  }
  bool Card8(uint8_t& Value) {
    if (FData.empty()) return false;
    Value = FData[0];
    return Skip(1);
  }
  bool Card16(uint16_t& Value) {
    uint32_t Wide = 0;
    if (!Bytes(2, Wide)) return false;
    Value = static_cast<uint16_t>(Wide);
    return true;
  }
  bool Card32(uint32_t& Value) { return Bytes(4, Value); }
  // Length bytes, then the padding to the next multiple of 4.
  bool Text(uint32_t Length, std::string& Value) {
    if (Length > FData.size()) return false;
    Value.assign(reinterpret_cast<const char*>(FData.data()), Length);
    return Skip(Length) && Skip((4 - Length % 4) % 4);
  }

 private:
  bool Bytes(size_t Count, uint32_t& Value) {
    if (Count > FData.size()) return false;
    Value = 0;
    for (size_t I = 0; I < Count; ++I) {
      const uint32_t Byte = FData[FBig ? I : Count - 1 - I];
      Value = (Value << 8U) | Byte;
    }
    return Skip(Count);
  }

  std::span<const uint8_t> FData;
  bool FBig;
};

enum : uint8_t { Integer = 0, String = 1, Color = 2 };

std::optional<TXSettingValue> ReadValue(TReader& Reader, uint8_t Type) {
  switch (Type) {
    case Integer: {
      uint32_t Value = 0;
      if (!Reader.Card32(Value)) return std::nullopt;
      return static_cast<int32_t>(Value);
    }
    case String: {
      uint32_t Length = 0;
      std::string Value;
      if (!Reader.Card32(Length) || !Reader.Text(Length, Value)) return std::nullopt;
      return Value;
    }
    case Color: {
      std::array<uint16_t, 4> Value{};
      for (uint16_t& Channel : Value) {
        if (!Reader.Card16(Channel)) return std::nullopt;
      }
      return Value;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<TXSettings> ParseXSettings(std::span<const uint8_t> Data) {
  // The first byte is the order of all the rest: LSBFirst 0, MSBFirst 1.
  if (Data.empty() || Data[0] > 1) return std::nullopt;
  TReader Reader(Data, Data[0] == 1);
  uint32_t Serial = 0, Count = 0;
  if (!Reader.Skip(4) || !Reader.Card32(Serial) || !Reader.Card32(Count)) return std::nullopt;
  TXSettings Settings;
  // Count is the sender's word: each setting takes at least 12 bytes, so a
  // count past the data fails on the data, not on memory.
  for (uint32_t I = 0; I < Count; ++I) {
    uint8_t Type = 0;
    uint16_t NameLength = 0;
    uint32_t LastChange = 0;
    std::string Name;
    if (!Reader.Card8(Type) || !Reader.Skip(1) || !Reader.Card16(NameLength) ||
        !Reader.Text(NameLength, Name) || !Reader.Card32(LastChange)) {
      return std::nullopt;
    }
    std::optional<TXSettingValue> Value = ReadValue(Reader, Type);
    if (!Value) return std::nullopt;
    Settings.insert_or_assign(std::move(Name), std::move(*Value));
  }
  return Settings;
}
