#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>

// One XSETTINGS value: an integer, a string, or a colour (red, green, blue,
// alpha, 16 bits each).
using TXSettingValue = std::variant<int32_t, std::string, std::array<uint16_t, 4>>;
using TXSettings = std::map<std::string, TXSettingValue, std::less<>>;

// The settings in the _XSETTINGS_SETTINGS property of a settings manager
// (freedesktop.org's XSETTINGS format, version 0.5), in either byte order. The property is another
// program's: nullopt when any length or count runs past its end or its byte order or a type is
// unknown.
std::optional<TXSettings> ParseXSettings(std::span<const uint8_t> Data);
