// Arguments and other text from outside as the programs' messages show them: on one line,
// harmless to a terminal, an argument of a bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace arguments {

// How many characters of an argument a message shows at most.
constexpr std::size_t kShownArgumentLength = 60;

// How a message writes the line feed, the tab and the carriage return: by name ("\n", "\t",
// "\r") or by code ("\x0a", "\x09", "\x0d") like every other control character.
enum class LineEscapes { Named, Coded };

// The argument in double quotes. Control characters (C0, DEL, C1), the line and paragraph
// separators and the bidirectional controls are written as escapes ("\n" or "\x0a", "\x1b",
// "\u0085"), a byte that is not part of UTF-8 as "\xff", a quote and a backslash with a
// backslash before them. Beyond kShownArgumentLength characters the rest is cut off and "…"
// stands in its place; an escape is never cut in two.
std::string quotedArgument(std::string_view argument, LineEscapes lineEscapes = LineEscapes::Named);

// The text with the same escapes as quotedArgument's, for a text shown whole and unquoted (a
// handed-in file's cells and names): nothing cut off, a quote and a backslash as they are.
std::string shownText(std::string_view text, LineEscapes lineEscapes = LineEscapes::Named);

// The text as the inside of a JSON string: a quote and a backslash escaped, and the characters
// that quotedArgument escapes written as "\u001b"; a byte that is not part of UTF-8 as the text
// "\xff", so that the JSON stays UTF-8.
std::string jsonText(std::string_view text);

} // namespace arguments
