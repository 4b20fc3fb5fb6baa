// Arguments as the tool's messages show them: on one line, harmless to a terminal, of a bounded
// length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// How many characters of an argument a message shows at most.
constexpr std::size_t kShownArgumentLength = 60;

// The argument in double quotes. Control characters (C0, DEL, C1), the line and paragraph
// separators and the bidirectional controls are written as escapes ("\n", "\t", "\r", "\x1b",
// "\u0085"), a byte that is not part of UTF-8 as "\xff", a quote and a backslash with a
// backslash before them. Beyond kShownArgumentLength characters the rest is cut off and "…"
// stands in its place; an escape is never cut in two.
std::string quotedArgument(std::string_view argument);

} // namespace cli
