/*
 * Builds session entries from replayed journal rows. entryOfRow takes a bench row's measurement
 * with the replayed reading in place of the row's own. For a series row it asks seriesOfRow to
 * parse the command words with the series grammar, and the parser's UsageError becomes an
 * EntryProblem.
 */
#include "row_entry.h"

#include "arguments/command_arguments.h"
#include "arguments/series_arguments.h"

#include <optional>

namespace journal {
namespace {

int numberOf(const JournalRow& row, int fallback) {
    // A «№» that is empty, not a whole number, or above 2^30 gives the caller's fallback.
    const std::optional<std::uint64_t> number = cellWhole(row.number, 1u << 30);
    return number ? static_cast<int>(*number) : fallback;
}

} // namespace

// Read by the series command's own grammar: the runs, the held setting, the swept one's
// FROM:TO:STEP, and at a fixed false-alarm probability that probability, which sets each K's
// threshold.
session::Series seriesOfRow(const JournalRow& row, const SeriesRow& series) {
    const std::vector<std::string_view> words(series.words.begin(), series.words.end());
    arguments::SeriesArguments read;
    try {
        read = arguments::readSeriesArguments(words);
    } catch (const arguments::UsageError& error) {
        throw EntryProblem{"команда серии не читается: " + error.message};
    }
    session::Series s;
    s.kind = series.kind;
    s.seed = row.seed;
    s.total = series.total;
    s.runs = read.request.runs;
    // Only the first gain and the first threshold of the request are kept.
    s.gain = read.request.gains.front();
    s.threshold = read.request.thresholds.front();
    // A distribution run keeps no swept range.
    if (series.kind != session::Series::Kind::Distribution)
        s.range = read.swept;
    if (read.request.falseAlarm) {
        // The stored threshold is zeroed so that only the probability describes the run.
        s.threshold = 0.0;
        s.falseAlarm = *read.request.falseAlarm;
    }
    return s;
}

session::Entry entryOfRow(const JournalRow& row, const detector::Reading& reading,
                          int fallbackNumber) {
    session::Entry entry;
    entry.number = numberOf(row, fallbackNumber);
    entry.time = row.time;
    if (const auto* bench = std::get_if<BenchRow>(&row.replay)) {
        detector::Measurement made = bench->measurement;
        made.reading = reading;
        entry.made = made;
        return entry;
    }
    entry.made = seriesOfRow(row, std::get<SeriesRow>(row.replay));
    return entry;
}

} // namespace journal
