/*
 * Works out a bench row's theory and whether the reading agrees with it, and matches a row to a
 * task of the session's variant: bench rows by the variant's own rule, series rows by their kind
 * and fixed setting.
 */
#include "row_facts.h"

#include "analysis/variants.h"
#include "numbers/number_text.h"

#include <algorithm>

namespace session {

namespace analysis = detector::analysis;

BenchTheory benchTheory(const detector::Measurement& m) {
    BenchTheory theory;
    // A variance reading is judged as the display rounds it, not by the raw recorder value; it
    // agrees when that number lies in the range, ends included.
    if (m.setup == detector::Setup::Variance) {
        theory.range = analysis::varianceReadingRange(m.gain);
        const double reading = numbers::displayedReading(m.reading.recorder);
        theory.agrees = theory.range->low <= reading && reading <= theory.range->high;
        return theory;
    }
    const std::int64_t trials = m.reading.trials;
    const std::int64_t count = m.reading.counter;
    // A counter that is negative, above its trials, or has no trials leaves count empty and agrees
    // false, which blanks those journal cells.
    if (trials < 1 || count < 0 || count > trials)
        return theory;
    theory.count = analysis::countRow(m.gain, m.threshold, m.setup == detector::Setup::Detection,
                                      count, trials);
    theory.agrees =
        theory.count->low <= theory.count->theory && theory.count->theory <= theory.count->high;
    return theory;
}

namespace {

std::optional<int> seriesTask(const analysis::Variant& variant, const Series& series) {
    // Series rows match the variant's values by exact equality of doubles, so only the very same K
    // or probability places a run in a task.
    if (series.kind == Series::Kind::FalseAlarmOverThreshold &&
        series.gain == variant.falseAlarmGain)
        return 2;
    const auto& rocGains = variant.rocGains;
    if (series.kind == Series::Kind::DetectionAtFalseAlarm &&
        series.falseAlarm == variant.detectionFalseAlarm)
        return 3;
    if (series.kind == Series::Kind::Roc &&
        std::find(rocGains.begin(), rocGains.end(), series.gain) != rocGains.end())
        return 4;
    return std::nullopt;
}

} // namespace

std::optional<int> entryTask(const Session& session, const Entry& entry) {
    if (!session.variant)
        return std::nullopt;
    const std::optional<analysis::Variant> variant = analysis::findVariant(*session.variant);
    if (!variant)
        return std::nullopt;
    if (const auto* m = std::get_if<detector::Measurement>(&entry.made))
        return analysis::variantTask(*variant, m->setup, m->gain, m->threshold);
    return seriesTask(*variant, std::get<Series>(entry.made));
}

} // namespace session
