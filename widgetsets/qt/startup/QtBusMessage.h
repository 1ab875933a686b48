#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A D-Bus method call whose arguments are all strings.
struct TBusCall {
  std::string Destination;
  std::string Path;
  std::string Interface;
  std::string Member;
  std::vector<std::string> Arguments;
  // Lets the bus start the destination's service if it is not running.
  bool AutoStart = true;
};

// The message that makes Call, with the serial Serial (from 1), as the
// D-Bus wire format marshals it, little-endian.
std::string MarshalCall(const TBusCall& Call, uint32_t Serial);

// The answer to a call: the serial of the call it answers, and its first
// argument when that is a string.
struct TBusReply {
  uint32_t ReplySerial = 0;
  bool Error = false;
  std::optional<std::string> String;
};

enum class TBusParse {
  Incomplete,  // Buffer holds no whole message yet
  Malformed,   // what Buffer starts with is no D-Bus message
  Message,     // one message was taken from the front of Buffer
};

// The fixed start of every message, which says how long it is.
constexpr size_t BusMessageStart = 16;

// The length of the message that Start (BusMessageStart bytes) begins, or 0
// when it begins no D-Bus message.
size_t BusMessageLength(std::string_view Start);

// Takes the first message from Buffer; Reply holds it when it is a method
// return or an error, and is empty for a signal or a call.
TBusParse TakeMessage(std::string& Buffer, std::optional<TBusReply>& Reply);
