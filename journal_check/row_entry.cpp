#include "row_entry.h"

#include "command_arguments.h"

#include <optional>

namespace journal {
namespace {

double numberWord(const std::string& word) {
    if (const std::optional<double> value = arguments::parseNumber(word))
        return *value;
    throw EntryProblem{"в команде серии не число «" + word + "»"};
}

// FROM:TO:STEP, or a single value as a range of one.
session::SweptRange rangeWord(const std::string& word) {
    const std::vector<std::string_view> parts = arguments::splitFields(word, ':');
    if (parts.size() == 1) {
        const double value = numberWord(word);
        return {value, value, 1};
    }
    if (parts.size() != 3)
        throw EntryProblem{"в команде серии не диапазон «" + word + "»"};
    return {numberWord(std::string(parts[0])), numberWord(std::string(parts[1])),
            numberWord(std::string(parts[2]))};
}

int numberOf(const JournalRow& row, int fallback) {
    const std::optional<std::uint64_t> number = cellWhole(row.number, 1u << 30);
    return number ? static_cast<int>(*number) : fallback;
}

} // namespace

session::Series seriesOfRow(const JournalRow& row, const SeriesRow& series) {
    session::Series s;
    s.kind = series.kind;
    s.seed = row.seed;
    s.total = series.total;
    session::SweptRange gains{1, 1, 1};
    session::SweptRange thresholds{25, 25, 1};
    const std::vector<std::string>& words = series.words;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        if (words[i] == "--runs")
            s.runs = static_cast<long>(numberWord(words[i + 1]));
        else if (words[i] == "--gain")
            gains = rangeWord(words[i + 1]);
        else if (words[i] == "--threshold")
            thresholds = rangeWord(words[i + 1]);
    }
    const bool overGain = series.kind == session::Series::Kind::DetectionOverGain;
    s.gain = gains.from;
    s.threshold = thresholds.from;
    s.range = overGain ? gains : thresholds;
    if (series.kind == session::Series::Kind::Distribution)
        s.range = {};
    return s;
}

session::Entry entryOfRow(const JournalRow& row, const detector::Reading& reading,
                          int fallbackNumber) {
    session::Entry entry;
    entry.number = numberOf(row, fallbackNumber);
    entry.time = row.time;
    if (const auto* bench = std::get_if<BenchRow>(&row.replay)) {
        entry.made = detector::Measurement{bench->setup, bench->gain, bench->threshold, reading,
                                           bench->position};
        return entry;
    }
    entry.made = seriesOfRow(row, std::get<SeriesRow>(row.replay));
    return entry;
}

} // namespace journal
