/*
 * Builds count rows, each pairing a count with its estimate, its exact Clopper–Pearson interval
 * and the bench theory's probability. Threshold and ROC series sort the trial outputs once, then
 * count above each threshold by binary search; a gain series takes counts that were already made.
 * Rows are built in a loop, or in blocks on several threads with each block writing only its own
 * slots, so the result is the same on any number of threads.
 */
#include "series.h"

#include "intervals.h"
#include "model/ordered_pieces.h"
#include "theory.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace detector::analysis {

CountRow countRow(double gain, double threshold, bool signalOn, std::int64_t count,
                  std::int64_t trials) {
    // The interval uses the default 95 % confidence, and clopperPearson throws unless 0 ≤ count ≤
    // trials and trials ≥ 1.
    const Interval interval = clopperPearson(count, trials);
    return {gain,
            threshold,
            trials,
            count,
            static_cast<double>(count) / static_cast<double>(trials),
            interval.low,
            interval.high,
            exceedProbability(gain, threshold, signalOn)};
}

void sortOutputs(std::span<double> outputs) {
    // NaN breaks the ordering that a sort needs, so it goes to the end first.
    const auto numbers =
        std::partition(outputs.begin(), outputs.end(), [](double y) { return !std::isnan(y); });
    // Only the prefix before the first NaN is sorted.
    std::sort(outputs.begin(), numbers);
}

std::int64_t countAbove(std::span<const double> sortedOutputs, double threshold) {
    // partition_point relies on the NaN being at the end, as sortOutputs leaves it, and finds the
    // first NaN. Example: [1, 2, 2, 3, NaN] at threshold 2 gives the NaN minus the 3, that is 1.
    const auto numbers = std::partition_point(sortedOutputs.begin(), sortedOutputs.end(),
                                              [](double y) { return !std::isnan(y); });
    // upper_bound finds the first y with threshold < y, that is y > threshold.
    return numbers - std::upper_bound(sortedOutputs.begin(), numbers, threshold);
}

namespace {

// rows[i] = makeRow(i) for i < count. Each row stands alone (its exact interval is most of its
// cost), so on more than one thread blocks of consecutive rows are built side by side.
template <class MakeRow>
auto buildRows(std::size_t count, unsigned threads, const MakeRow& makeRow) {
    // All rows exist before any is built, so each one can be written by its index from any thread.
    std::vector<decltype(makeRow(std::size_t{0}))> rows(count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            rows[i] = makeRow(i);
        return rows;
    }
    // Example: 20 rows make 3 blocks, rows 0–7, 8–15 and 16–19.
    constexpr std::size_t kBlock = 8;
    const auto buildBlock = [&](std::size_t block) {
        for (std::size_t i = block * kBlock; i < std::min(count, (block + 1) * kBlock); ++i)
            rows[i] = makeRow(i);
        return true;
    };
    // Every worker gets the same block builder, and the take step only continues, since the rows
    // are already in place.
    orderedParallelMap((count + kBlock - 1) / kBlock, threads, [&] { return buildBlock; },
                       [](std::size_t, bool) { return true; });
    return rows;
}

} // namespace

std::vector<CountRow> thresholdSeries(std::span<double> outputs, double gain, bool signalOn,
                                      std::span<const double> thresholds, unsigned threads) {
    // The caller's outputs are reordered, and NaN outputs still count among the trials without
    // counting as above.
    sortOutputs(outputs);
    const auto trials = static_cast<std::int64_t>(outputs.size());
    return buildRows(thresholds.size(), threads, [&](std::size_t i) {
        return countRow(gain, thresholds[i], signalOn, countAbove(outputs, thresholds[i]), trials);
    });
}

std::vector<CountRow> gainSeries(std::span<const double> gains,
                                 std::span<const std::int64_t> counts,
                                 std::span<const double> thresholds, std::int64_t trialsPerGain,
                                 bool signalOn) {
    // The lengths are checked before any index is used.
    if (gains.size() != counts.size() || gains.size() != thresholds.size())
        throw std::invalid_argument("a gain series needs one count and threshold for each gain");
    std::vector<CountRow> rows;
    rows.reserve(gains.size());
    for (std::size_t i = 0; i < gains.size(); ++i)
        rows.push_back(countRow(gains[i], thresholds[i], signalOn, counts[i], trialsPerGain));
    return rows;
}

namespace {

// The gain, threshold and trials come from the noise row; rocSeries ensures that the signal row
// has as many trials.
RocRow rocRow(const CountRow& noise, const CountRow& signal) {
    return {noise.gain, noise.threshold, noise.trials, noise.count,  noise.estimate,
            noise.low,  noise.high,      noise.theory, signal.count, signal.estimate,
            signal.low, signal.high,     signal.theory};
}

} // namespace

std::vector<RocRow> rocSeries(std::span<double> noiseOutputs, std::span<double> signalOutputs,
                              double gain, std::span<const double> thresholds, unsigned threads) {
    if (noiseOutputs.size() != signalOutputs.size())
        throw std::invalid_argument("an ROC series needs as many signal trials as noise trials");
    // Both series use the same thresholds in the same order, so row i of each belongs to threshold
    // i.
    const std::vector<CountRow> noise =
        thresholdSeries(noiseOutputs, gain, false, thresholds, threads);
    const std::vector<CountRow> signal =
        thresholdSeries(signalOutputs, gain, true, thresholds, threads);
    std::vector<RocRow> rows;
    rows.reserve(thresholds.size());
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        rows.push_back(rocRow(noise[i], signal[i]));
    return rows;
}

} // namespace detector::analysis
