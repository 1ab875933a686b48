#pragma once

#include <string>
#include <string_view>

// Text from a stored definition in double quotes, for a message: cut after
// MaxQuoted characters, with "…" where it is cut, so that no definition can
// make a message too long to read (or a message box wider than the screen).
std::string Quoted(std::string_view Text);
// The same cut without the quotes, for a value a message names bare.
std::string Shortened(std::string_view Text);

constexpr size_t MaxQuoted = 60;
