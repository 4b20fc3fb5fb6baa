// Text that a student types (name, group, variant, file names) as a spreadsheet cell: a text
// that a spreadsheet would run as a formula is written behind an invisible mark, and read back
// without it.
#pragma once

#include <string>
#include <string_view>

namespace journal {

// U+2060 WORD JOINER: it shows as nothing, and a cell that starts with it is text to every
// spreadsheet. A leading apostrophe is not enough: a spreadsheet reading a CSV file keeps it and
// shows it.
inline constexpr std::string_view kTextMark = "\xE2\x81\xA0";

// Whether the text starts as a formula would: with `=`, `+`, `-`, `@`, a tab or a carriage
// return.
bool startsLikeFormula(std::string_view text);

// The text as it goes into a cell of a file or of the clipboard's table: behind the mark when it
// starts like a formula, as it is otherwise.
std::string sheetText(std::string_view text);

// The text a cell holds with the mark taken off: what the student typed.
std::string typedText(std::string_view cell);

} // namespace journal
