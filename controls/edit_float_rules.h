// The rules by which the numeric entry field commits a text into a value within its limits and
// writes a value back as text; free of any widget, so that they can be tested and fuzzed alone.
#pragma once

#include <QChar>
#include <QString>

#include <optional>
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
QString withSeparator(QString text, QChar separator);

// The text that shows a value, with the separator.
QString textOf(double value, const Settings& settings, QChar separator);

// The number a text gives as a commit reads it (its first decimal mark taken for the
// separator); none for a text that is no number, which a commit corrects or restores.
std::optional<double> numberOf(const QString& text, QChar separator);

// A commit of the field's text over the value committed before it.
struct Commit {
    QString normalised;                  // the text with its decimal mark made the separator
    std::vector<Correction> corrections; // in the order the field reports them
    double value = 0.0;                  // the committed value
    bool modified = false;               // whether it differs from the value before
    QString shown;                       // the text that shows the committed value
};
Commit commit(const QString& text, double previous, const Settings& settings, QChar separator);

} // namespace editfloat
