#include "edit_float_rules.h"

#include "platform/locale_numbers.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace editfloat {
namespace {

// The text is searched for its first decimal mark no further than this position.
constexpr qsizetype lastMarkPosition = 3000;

// Rounded to the format's digits, a value next to a limit may read back beyond it, and the
// next commit of the untouched text would then correct it with a message. Such a value is
// shown with the digits it needs to read back exactly.
QString readableWithinLimits(double value, const QString& shown, QChar separator,
                             const Settings& settings) {
    const std::optional<double> readBack = platform::textToNumber(shown, separator);
    if (!readBack || (*readBack >= settings.min && *readBack <= settings.max))
        return shown;
    return platform::numberToExactText(value, separator);
}

} // namespace

Kept keepWithinLimits(double candidate, double current, const Settings& settings) {
    Kept kept{candidate, {}};
    // Written as "not at least min" so that a NaN is caught here too.
    if (!(kept.value >= settings.min)) {
        kept.corrections.push_back(settings.corrType ? Correction::BelowMinCorrected
                                                     : Correction::BelowMinRestored);
        kept.value = settings.corrType ? settings.min : current;
    }
    if (kept.value > settings.max) {
        kept.corrections.push_back(settings.corrType ? Correction::AboveMaxCorrected
                                                     : Correction::AboveMaxRestored);
        kept.value = settings.corrType ? settings.max : current;
    }
    return kept;
}

QString withSeparator(QString text, QChar separator) {
    const qsizetype end = std::min(text.size(), lastMarkPosition + 1);
    for (qsizetype i = 0; i < end; ++i) {
        if (text[i] == u'.' || text[i] == u',') {
            text[i] = separator;
            break;
        }
    }
    return text;
}

QString textOf(double value, const Settings& settings, QChar separator) {
    if (settings.gFormat)
        return withSeparator(readableWithinLimits(value, platform::printG(value), u'.', settings),
                             separator);
    return readableWithinLimits(value, platform::numberToText(value, separator), separator,
                                settings);
}

std::optional<double> numberOf(const QString& text, QChar separator) {
    return platform::textToNumber(withSeparator(text, separator), separator);
}

Commit commit(const QString& text, double previous, const Settings& settings, QChar separator) {
    Commit result;
    result.normalised = withSeparator(text, separator);
    double candidate = previous;
    if (const std::optional<double> number = numberOf(text, separator)) {
        candidate = *number;
    } else if (settings.corrType) {
        result.corrections.push_back(Correction::BadTextCorrected);
        candidate = std::midpoint(settings.min, settings.max);
    } else {
        result.corrections.push_back(Correction::BadTextRestored);
    }
    Kept kept = keepWithinLimits(candidate, previous, settings);
    result.corrections.insert(result.corrections.end(), kept.corrections.begin(),
                              kept.corrections.end());
    result.modified = previous != kept.value;
    result.value = result.modified ? kept.value : previous;
    result.shown = textOf(result.value, settings, separator);
    return result;
}

} // namespace editfloat
