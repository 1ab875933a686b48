#pragma once

#include <string>
#include <string_view>

// Text from outside (a stored definition, a server's reason, an address, an
// environment value) for a one-line message: control characters shown
// escaped ("\n", "\x1b"; the C1 controls as "\u009b"), so that no text can
// break the line, forge another or drive a terminal, and then cut after
// MaxQuoted characters, with "…" where it is cut, so that no text can make a
// message too long to read (or a message box wider than the screen). An
// escape counts as the characters it shows and is never cut in two.
std::string Shortened(std::string_view Text);
// The same in double quotes.
std::string Quoted(std::string_view Text);

constexpr size_t MaxQuoted = 60;
