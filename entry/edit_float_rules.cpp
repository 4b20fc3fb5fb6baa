/*
 * Implements the numeric field's rules: a keystroke filter, a commit that turns text into a value
 * within the limits, a fixed message for each correction, and the text that shows a value. A
 * commit first makes the text's first decimal mark the separator, then reads it with numberOf,
 * then sends the number through keepWithinLimits, and finally writes it back with textOf. setValue
 * follows the same limits and writing, then reads its own text back. The functions share no state.
 */
#include "edit_float_rules.h"

#include "field_numbers.h"

#include <algorithm>
#include <numeric>

namespace editfloat {
namespace {

// The text is searched for its first decimal mark no further than this position.
constexpr std::size_t lastMarkPosition = 3000;

// Rounded to the format's digits, a value next to a limit may read back beyond it, and the
// next commit of the untouched text would then correct it with a message. Such a value is
// shown with the digits it needs to read back exactly.
std::u16string readableWithinLimits(double value, std::u16string shown, char16_t separator,
                                    const Settings& settings) {
    // When the text cannot be read back at all, it is returned as it is; only a readable text that
    // lands outside [min, max] is rewritten with the exact digits.
    const std::optional<double> readBack = entry::readNumber(shown, separator);
    if (!readBack || (*readBack >= settings.min && *readBack <= settings.max))
        return shown;
    return entry::numberToExactText(value, separator);
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isDecimalMark(char16_t c, char16_t separator) {
    return c == u'.' || c == u',' || c == separator;
}

bool admitsInNormalMode(char16_t key, const Typing& typing) {
    const std::u16string_view text = typing.text;
    // Looks for a minus anywhere in the text, not only at its front.
    const bool hasSign = text.find(u'-') != std::u16string_view::npos;
    if (key == u'-' && typing.min < 0) {
        // A minus goes only at position 0. With a selection starting there, the selection replaces
        // any old sign, so a sign already present does not block it.
        if (typing.selectionStartOrCaret != 0)
            return false;
        return typing.hasSelection || !hasSign;
    }
    // Every mark in the text counts, including any inside the selection, so a second mark is
    // refused even when the selection would replace the first one.
    if (isDecimalMark(key, typing.separator))
        return std::none_of(text.begin(), text.end(),
                            [&](char16_t c) { return isDecimalMark(c, typing.separator); });
    // Nothing may be typed in front of the sign.
    if (hasSign && typing.selectionStartOrCaret == 0)
        return false;
    return key == kBackspace || isDigit(key);
}

// No position or count checks apply here: "1e-e" passes key by key, and the commit decides whether
// the result reads as a number.
bool admitsInExponentMode(char16_t key, const Typing& typing) {
    return std::u16string_view(u"-+.,eE").find(key) != std::u16string_view::npos ||
           key == typing.separator || key == kBackspace || isDigit(key);
}

} // namespace

std::string_view messageOf(Correction correction) {
    switch (correction) {
    case Correction::BelowMinCorrected:
        return "Введённое значение параметра меньше минимально-допустимого.\n"
               " Произведена коррекция.";
    case Correction::BelowMinRestored:
        return "Введённое значение параметра меньше минимально-допустимого.\n"
               " Прежнее значение параметра восстановлено.";
    case Correction::AboveMaxCorrected:
        return "Введённое значение параметра больше максимально-допустимого.\n"
               " Произведена коррекция.";
    case Correction::AboveMaxRestored:
        return "Введённое значение параметра больше максимально-допустимого.\n"
               " Прежнее значение параметра восстановлено.";
    case Correction::BadTextCorrected:
        return "Строка ввода имеет некорректный формат или пуста. \n Произведена коррекция.";
    case Correction::BadTextRestored:
        // Falls through to the shared return below, which any other value of the enum also
        // reaches.
        break;
    }
    return "Строка ввода имеет некорректный формат или пуста. \n Значение параметра восстановлено.";
}

Kept keepWithinLimits(double candidate, double current, const Settings& settings) {
    Kept kept{candidate, {}};
    // Written as "not at least min" so that a NaN is caught here too.
    if (!(kept.value >= settings.min)) {
        kept.corrections.push_back(settings.corrType ? Correction::BelowMinCorrected
                                                     : Correction::BelowMinRestored);
        // Example with limits 0 and 1 and a candidate of -2: with correction it becomes 0;
        // otherwise the current value comes back.
        kept.value = settings.corrType ? settings.min : current;
    }
    // Tests the value the previous step may already have replaced. When restoring, a current value
    // above max adds this second correction as well.
    if (kept.value > settings.max) {
        kept.corrections.push_back(settings.corrType ? Correction::AboveMaxCorrected
                                                     : Correction::AboveMaxRestored);
        kept.value = settings.corrType ? settings.max : current;
    }
    return kept;
}

std::u16string withSeparator(std::u16string text, char16_t separator) {
    // Positions 0 to 3000 inclusive, so at most 3001 units are scanned.
    const std::size_t end = std::min(text.size(), lastMarkPosition + 1);
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == u'.' || text[i] == u',') {
            text[i] = separator;
            break;
        }
    }
    return text;
}

std::u16string textOf(double value, const Settings& settings, char16_t separator) {
    if (settings.gFormat)
        return withSeparator(readableWithinLimits(value, entry::printG(value), u'.', settings),
                             separator);
    return readableWithinLimits(value, entry::numberToText(value, separator), separator,
                                settings);
}

std::optional<double> numberOf(std::u16string_view text, char16_t separator) {
    return entry::readNumber(withSeparator(std::u16string(text), separator), separator);
}

Commit commit(std::u16string_view text, double previous, const Settings& settings,
              char16_t separator) {
    Commit result;
    // Only the first mark changes here, so the field can show the entry nearly as it was typed
    // while a message is up.
    result.normalised = withSeparator(std::u16string(text), separator);
    double candidate = previous;
    if (const std::optional<double> number = numberOf(text, separator)) {
        candidate = *number;
    } else if (settings.corrType) {
        result.corrections.push_back(Correction::BadTextCorrected);
        // Example: limits 0 and 1 give 0.5, which then passes the limits unchanged.
        candidate = std::midpoint(settings.min, settings.max);
    } else {
        result.corrections.push_back(Correction::BadTextRestored);
    }
    Kept kept = keepWithinLimits(candidate, previous, settings);
    result.corrections.insert(result.corrections.end(), kept.corrections.begin(),
                              kept.corrections.end());
    result.modified = previous != kept.value;
    // When the two compare equal, the previous value's own bits are kept; for example 0.0 stays
    // 0.0 when the kept value is -0.0.
    result.value = result.modified ? kept.value : previous;
    result.shown = textOf(result.value, settings, separator);
    return result;
}

Commit setValue(double value, double previous, const Settings& settings, char16_t separator) {
    const Kept kept = keepWithinLimits(value, previous, settings);
    Commit result;
    result.corrections = kept.corrections;
    result.modified = previous != kept.value;
    result.shown = textOf(kept.value, settings, separator);
    result.normalised = result.shown;
    // Falls back to the kept value when the shown text does not read. modified above compares the
    // kept value, not this re-read one.
    result.value = numberOf(result.shown, separator).value_or(kept.value);
    return result;
}

bool admitsKey(char16_t key, const Typing& typing) {
    return typing.exponentMode ? admitsInExponentMode(key, typing)
                               : admitsInNormalMode(key, typing);
}

} // namespace editfloat
