// A lab session as typed values: who made it, its seed, and every row of its journal in order,
// each a bench measurement or a run of the analysis window that a series command replays. The
// journal's window, file, clipboard table, report and check all start from this record.
#pragma once

#include "analysis/value_range.h"
#include "model/setup.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace session {

using detector::analysis::SweptRange;

// A completed run of the analysis window, as the `detector-measure series` command that
// reproduces it asks for it, with the sum of every count in the table that command prints.
struct Series {
    enum class Kind {
        FalseAlarmOverThreshold,
        DetectionOverThreshold,
        DetectionOverGain,
        Roc,
        // The distributions' trials are those of an ROC at one threshold.
        Distribution,
        // The detections over K, each K at the Neyman–Pearson threshold of one false-alarm
        // probability, drawn over q = 10/K.
        DetectionAtFalseAlarm
    };
    Kind kind = Kind::FalseAlarmOverThreshold;
    std::uint32_t seed = 0;
    long runs = 1;
    double gain = 0.0;      // the fixed K; unused over K
    double threshold = 0.0; // the fixed H over K, and the distributions' H; unused at a fixed Pлт
    SweptRange range;       // the swept H, or K over K; unused for the distributions
    std::int64_t total = 0;
    double falseAlarm = 0.0; // the false-alarm probability that sets each K's threshold
    bool operator==(const Series&) const = default;
};

// The journal's name of a series' kind: «Серия: Pлт(H)», …, «Распределение», «Серия: Pпо(q)».
std::string_view seriesTitle(Series::Kind kind);
// The kind a journal's setup cell names, if it names a series.
std::optional<Series::Kind> seriesKindByTitle(std::string_view title);

// A row of the journal: its number in the session, the time it was made ("HH:mm:ss") and what it
// holds.
struct Entry {
    int number = 0;
    std::string time;
    std::variant<detector::Measurement, Series> made;
};

struct Session {
    std::uint32_t seed = 0;
    // Who made the session and which variant of the lab (1 to 99, or none): every row carries
    // them as they are now.
    std::string student;
    std::string group;
    std::optional<int> variant;
    // Every row made in the session, in order, the cleared ones too: they stay in the commands
    // that replay the session.
    std::vector<Entry> entries;
    // The rows before this one were cleared from the journal.
    std::size_t firstShown = 0;
};

// Adds a row made at the time given ("HH:mm:ss"): its number goes on from the last row's, a
// reopened journal's too.
void appendEntry(Session& session, std::string time,
                 std::variant<detector::Measurement, Series> made);

// The rows the journal shows: those made since it was last cleared.
inline std::span<const Entry> shownEntries(const Session& session) {
    return std::span<const Entry>(session.entries).subspan(session.firstShown);
}
// The bench measurements of the rows shown, in their order: what the figures and the report draw.
std::vector<detector::Measurement> shownMeasurements(const Session& session);

} // namespace session
