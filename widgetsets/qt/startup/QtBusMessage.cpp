/*
 * Writes D-Bus method calls and takes messages off the front of a receive buffer. MarshalCall
 * builds the header fields and the body apart, since their sizes stand ahead of them in the
 * message. For reading, BusMessageLength works out from the fixed start how long the message is,
 * and TakeMessage waits for that many bytes before it walks the fields with a TCursor.
 */
#include "QtBusMessage.h"

#include <cstring>
#include <string_view>

// D-Bus's wire format, its "Message Protocol" (dbus.freedesktop.org). A message is a fixed 12-byte
// start, an array of header fields (code, variant), padding to 8 and the body.

namespace {

enum : uint8_t {
  MethodCall = 1,
  MethodReturn = 2,
  ErrorReply = 3,
  Signal = 4,
};
// Just the fields written or read here; TakeMessage steps over others by their type.
enum : uint8_t {
  FieldPath = 1,
  FieldInterface = 2,
  FieldMember = 3,
  FieldReplySerial = 5,
  FieldDestination = 6,
  FieldSignature = 8,
};
constexpr uint8_t NoAutoStart = 0x2;
// Far above anything a bus sends during the checks, far below the 128 MiB
// that D-Bus allows a message.
constexpr size_t MaxMessage = 1U << 20U;

void Pad(std::string& Out, size_t Alignment) {
  // Rounds up to a multiple of Alignment: with 4, a size of 13 becomes 16 and 16 stays. It counts
  // from the start of Out, so a part built in a string of its own must later land on a multiple of
  // 8 in the message.
  Out.resize((Out.size() + Alignment - 1) / Alignment * Alignment, '\0');
}

void PutU32(std::string& Out, uint32_t Value) {
  Pad(Out, 4);
  for (int Shift = 0; Shift < 32; Shift += 8) Out += static_cast<char>((Value >> Shift) & 0xFFU);
}

void PutString(std::string& Out, const std::string& Text) {
  PutU32(Out, static_cast<uint32_t>(Text.size()));
  Out += Text;
  Out += '\0';
}

void PutSignature(std::string& Out, std::string_view Signature) {
  Out += static_cast<char>(Signature.size());
  Out += Signature;
  Out += '\0';
}

void PutField(std::string& Out, uint8_t Code, char Type, const std::string& Value) {
  // The padding goes before a field, not after it, so the size of the finished fields leaves out
  // the padding that follows the last one, as the array's length must.
  Pad(Out, 8);
  Out += static_cast<char>(Code);
  PutSignature(Out, std::string_view(&Type, 1));
  if (Type == 'g') {
    PutSignature(Out, Value);
  } else {
    PutString(Out, Value);
  }
}

// Reads a message's values in either byte order; any read past the end
// makes it fail, and every later read gives nothing.
class TCursor {
 public:
  TCursor(std::string_view Data, bool BigEndian) : FData(Data), FBig(BigEndian) {}
  bool Ok() const { return FOk; }
  size_t At() const { return FAt; }
  void Seek(size_t At) { Need(At, 0); }
  // Counts from the start of FData, which therefore has to be the start of a message.
  void Align(size_t Alignment) { Seek((FAt + Alignment - 1) / Alignment * Alignment); }
  uint8_t U8() {
    if (!Need(FAt, 1)) return 0;
    return static_cast<uint8_t>(FData[FAt++]);
  }
  uint32_t U32() {
    Align(4);
    if (!Need(FAt, 4)) return 0;
    uint32_t Value = 0;
    for (int I = 0; I < 4; ++I) {
      // Takes the most significant byte first: index 0 to 3 in big-endian data, 3 down to 0 in
      // little-endian. The little-endian bytes 5, 1, 0, 0 give 261.
      const auto Byte = static_cast<uint8_t>(FData[FAt + (FBig ? I : 3 - I)]);
      Value = (Value << 8U) | Byte;
    }
    FAt += 4;
    return Value;
  }
  std::string_view String() { return Text(U32()); }
  std::string_view Signature() { return Text(U8()); }

 private:
  // Length bytes and their terminating NUL.
  std::string_view Text(size_t Length) {
    if (!FOk || !Need(FAt, Length + 1) || FData[FAt + Length] != '\0') return {};
    const std::string_view Value = FData.substr(FAt, Length);
    FAt += Length + 1;
    return Value;
  }
  bool Need(size_t At, size_t Size) {
    // Comparing with what is left after At, once At is known to be within the data, keeps a huge
    // Size from wrapping a sum around. FOk never turns true again, so callers can read several
    // values and check once.
    FOk = FOk && At <= FData.size() && Size <= FData.size() - At;
    if (FOk) FAt = At;
    return FOk;
  }
  std::string_view FData;
  bool FBig;
  size_t FAt = 0;
  bool FOk = true;
};

// Skips a header field's value of the one-character type Type; false for
// types that no header field has.
bool SkipValue(TCursor& Cursor, char Type) {
  switch (Type) {
    case 'y':
      Cursor.U8();
      return true;
    case 'u':
      Cursor.U32();
      return true;
    case 's':
    case 'o':
      Cursor.String();
      return true;
    case 'g':
      Cursor.Signature();
      return true;
    default:
      // Without knowing the type, the value's length is unknown too, and so is where the next
      // field starts.
      return false;
  }
}

}  // namespace

std::string MarshalCall(const TBusCall& Call, uint32_t Serial) {
  std::string Fields;
  PutField(Fields, FieldPath, 'o', Call.Path);
  PutField(Fields, FieldDestination, 's', Call.Destination);
  PutField(Fields, FieldInterface, 's', Call.Interface);
  PutField(Fields, FieldMember, 's', Call.Member);
  std::string Body;
  if (!Call.Arguments.empty()) {
    // One s for each argument: two strings have the signature ss.
    PutField(Fields, FieldSignature, 'g', std::string(Call.Arguments.size(), 's'));
    for (const std::string& Argument : Call.Arguments) PutString(Body, Argument);
  }
  std::string Message = {'l', static_cast<char>(MethodCall),
                         static_cast<char>(Call.AutoStart ? 0 : NoAutoStart), 1};
  PutU32(Message, static_cast<uint32_t>(Body.size()));
  PutU32(Message, Serial);
  PutU32(Message, static_cast<uint32_t>(Fields.size()));
  Message += Fields;
  // The body starts at a multiple of 8, even when it is empty.
  Pad(Message, 8);
  return Message + Body;
}

size_t BusMessageLength(std::string_view Start) {
  if (Start.size() < BusMessageStart || (Start[0] != 'l' && Start[0] != 'B')) return 0;
  TCursor Cursor(Start, Start[0] == 'B');
  Cursor.U8();
  const uint8_t Type = Cursor.U8();
  Cursor.U8();
  const uint8_t Version = Cursor.U8();
  const uint32_t BodyLength = Cursor.U32();
  Cursor.U32();
  const uint32_t FieldsLength = Cursor.U32();
  if (Type < MethodCall || Type > Signal || Version != 1 || BodyLength > MaxMessage ||
      FieldsLength > MaxMessage) {
    return 0;
  }
  // Only the fields are padded: 61 bytes of them and a body of 5 give (16 + 61 + 7) / 8 * 8 + 5 =
  // 85. A valid length is at least 16, which leaves 0 free to mean no message.
  return (BusMessageStart + size_t{FieldsLength} + 7) / 8 * 8 + BodyLength;
}

TBusParse TakeMessage(std::string& Buffer, std::optional<TBusReply>& Reply) {
  Reply.reset();
  if (Buffer.size() < BusMessageStart) return TBusParse::Incomplete;
  const size_t Total = BusMessageLength(Buffer);
  if (Total == 0) return TBusParse::Malformed;
  if (Buffer.size() < Total) return TBusParse::Incomplete;
  // Buffer may hold later messages as well, so staying inside it is not enough: the fields must
  // also end by FieldsEnd, which is checked after the loop.
  TCursor Cursor(Buffer, Buffer[0] == 'B');
  Cursor.Seek(12);
  const uint32_t FieldsLength = Cursor.U32();
  const auto Type = static_cast<uint8_t>(Buffer[1]);
  const size_t FieldsEnd = BusMessageStart + size_t{FieldsLength};
  const size_t BodyStart = (FieldsEnd + 7) / 8 * 8;
  TBusReply Got;
  Got.Error = Type == ErrorReply;
  std::string_view Signature;
  while (Cursor.Ok() && Cursor.At() < FieldsEnd) {
    Cursor.Align(8);
    const uint8_t Code = Cursor.U8();
    const std::string_view FieldType = Cursor.Signature();
    if (FieldType.size() != 1) return TBusParse::Malformed;
    if (Code == FieldReplySerial && FieldType == "u") {
      Got.ReplySerial = Cursor.U32();
    } else if (Code == FieldSignature && FieldType == "g") {
      Signature = Cursor.Signature();
    } else if (!SkipValue(Cursor, FieldType[0])) {
      return TBusParse::Malformed;
    }
  }
  if (!Cursor.Ok() || Cursor.At() > FieldsEnd) return TBusParse::Malformed;
  if (Signature.starts_with('s')) {
    // Cut at Total, so that a string claiming to be longer than its message fails instead of
    // reading into the next one.
    TCursor Body(std::string_view(Buffer).substr(0, Total), Buffer[0] == 'B');
    Body.Seek(BodyStart);
    const std::string_view Value = Body.String();
    if (!Body.Ok()) return TBusParse::Malformed;
    Got.String = std::string(Value);
  }
  if (Type == MethodReturn || Type == ErrorReply) {
    // Serials start from 1, so 0 means the reply names no call.
    if (Got.ReplySerial == 0) return TBusParse::Malformed;
    Reply = std::move(Got);
  }
  // Last, because Cursor and Signature are views into Buffer. Signals and calls are removed too,
  // with Reply left empty; the earlier returns leave Buffer as it was.
  Buffer.erase(0, Total);
  return TBusParse::Message;
}
