// The rules of the numeric entry field: which keystrokes it admits, how a commit turns its text
// into a value within its limits, the message of each correction, and the text that shows a
// value. Free of any widget, in the UTF-16 units a text field holds, so that the window's field
// and the browser's page follow one set of rules, tested and fuzzed alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editfloat {

// A correction of a bad entry; the field shows a fixed message for each.
enum class Correction {
    BelowMinCorrected,
    BelowMinRestored,
    AboveMaxCorrected,
    AboveMaxRestored,
    BadTextCorrected,
    BadTextRestored,
};

// The message the field shows for a correction, in UTF-8.
std::string_view messageOf(Correction correction);

// What of the field decides a commit and the text that shows a value.
struct Settings {
    double min = 0.0;
    double max = 1.0;
    bool corrType = true; // correct a bad entry (true) or restore the value before it
    bool gFormat = true;  // write values by "%g" (true) or with 15 significant digits
};

// The value kept for a candidate against the limits, and the corrections made, in order.
struct Kept {
    double value;
    std::vector<Correction> corrections;
};
Kept keepWithinLimits(double candidate, double current, const Settings& settings);

// The text with its first full stop or comma among positions 0 to 3000 made the separator.
std::u16string withSeparator(std::u16string text, char16_t separator);

// The text that shows a value, with the separator.
std::u16string textOf(double value, const Settings& settings, char16_t separator);

// The number a text gives as a commit reads it (its first decimal mark taken for the
// separator); none for a text that is no number, which a commit corrects or restores.
std::optional<double> numberOf(std::u16string_view text, char16_t separator);

// A commit of the field's text over the value committed before it.
struct Commit {
    std::u16string normalised;           // the text with its decimal mark made the separator
    std::vector<Correction> corrections; // in the order the field reports them
    double value = 0.0;                  // the committed value
    bool modified = false;               // whether it differs from the value before
    std::u16string shown;                // the text that shows the committed value
};
Commit commit(std::u16string_view text, double previous, const Settings& settings,
              char16_t separator);

// A value set from outside the field (a task's K or H), as the field's SetVal keeps it: within
// the limits, with their corrections, and then exactly the number its text shows.
Commit setValue(double value, double previous, const Settings& settings, char16_t separator);

// The field as a key arrives: its text, where the selection starts (or the caret stands when
// nothing is selected), whether text is selected, its lower limit, whether it takes numbers in
// exponent form, and the separator.
struct Typing {
    std::u16string_view text;
    std::size_t selectionStartOrCaret = 0;
    bool hasSelection = false;
    double min = 0.0;
    bool exponentMode = false;
    char16_t separator = u'.';
};

// The backspace as a typed character: it always passes the filter.
inline constexpr char16_t kBackspace = 8;

// Whether the field's keystroke filter lets a typed character through. In the normal mode it
// takes digits, one decimal mark (full stop, comma or the separator), a leading minus when the
// lower limit is negative, and nothing in front of the sign; in exponent mode any character of
// a number in exponent form.
bool admitsKey(char16_t key, const Typing& typing);

} // namespace editfloat
