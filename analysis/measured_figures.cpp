/*
 * Turns bench measurements into plotted points and theory curves, one function for each figure.
 * Each function keeps the measurements of its setup that can be used and makes a point from each
 * of them: counts go through countRow and its exact interval, variance readings through the
 * theory's range of readings. It then sorts the points by x and samples the theory at
 * kMeasuredTheoryPoints values of x over a range that spans the figure's points. measuredFigures
 * builds each figure separately from the same measurements, and builds the q figure only when a
 * false-alarm probability is held.
 */
#include "measured_figures.h"

#include "series.h"
#include "theory.h"
#include "variants.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace detector::analysis {

namespace {

struct Range {
    double low = 0.0;
    double high = 0.0;
};

// The x of every point of the sets, widened by a twentieth on each side, or around a single x by
// half of it (by 1 at 0), so that the theory shows its course beside the points.
Range linearRange(const std::vector<MeasuredSet>& sets, double floor) {
    // Starting at +∞ and −∞ makes the first point set both ends.
    double low = INFINITY;
    double high = -INFINITY;
    for (const MeasuredSet& set : sets)
        for (const MeasuredPoint& p : set.points) {
            low = std::min(low, p.x);
            high = std::max(high, p.x);
        }
    // Example: x from 2 to 12 pads by 0.5 to [1.5, 12.5]; a single x of 4 pads by 2 to [2, 6]; a
    // single x of 0 pads by 1 to [−1, 1].
    const double pad = high > low ? (high - low) / 20.0 : std::max(std::fabs(low) / 2.0, 1.0);
    // The floor only raises the low end, so a single K at 0 with floor 0 gives [0, 1].
    return {std::max(low - pad, floor), high + pad};
}

// Over K (or q) a factor of 1.25 each side (2 around a single K), spaced evenly on a logarithmic
// axis; without a positive K, from 0 to 1.
Range gainRange(const std::vector<MeasuredPoint>& points) {
    double low = INFINITY;
    // High starts at 0 rather than −∞, so the test below fails exactly when no x is positive.
    double high = 0.0;
    for (const MeasuredPoint& p : points)
        if (p.x > 0.0) {
            low = std::min(low, p.x);
            high = std::max(high, p.x);
        }
    if (!(high > 0.0))
        return {0.0, 1.0};
    // Example: K from 0.5 to 8 gives [0.4, 10] before the kMaxGain cap; a single K of 3 gives
    // [1.5, 6].
    const double factor = high > low ? 1.25 : 2.0;
    return {low / factor, std::min(high * factor, kMaxGain)};
}

std::vector<TheoryPoint> theoryOver(Range range, bool geometric,
                                    const std::function<TheoryPoint(double)>& at) {
    std::vector<TheoryPoint> points;
    // Equal ratios need a positive low end for the pow of high/low; otherwise the steps are even.
    const bool byRatio = geometric && range.low > 0.0;
    for (int i = 0; i < kMeasuredTheoryPoints; ++i) {
        // t runs from 0 to 1 inclusive, so the first point lies at range.low and the last at
        // range.high.
        const double t = static_cast<double>(i) / (kMeasuredTheoryPoints - 1);
        const double x = byRatio ? range.low * std::pow(range.high / range.low, t)
                                 : range.low + (range.high - range.low) * t;
        points.push_back(at(x));
    }
    return points;
}

void sortByX(std::vector<MeasuredPoint>& points) {
    // A stable sort keeps points of equal x in the order they were measured.
    std::stable_sort(points.begin(), points.end(),
                     [](const MeasuredPoint& a, const MeasuredPoint& b) { return a.x < b.x; });
}

// The counting rows of one setup, a set for each value held, in its order.
std::vector<MeasuredSet> countSets(std::span<const Measurement> measurements, Setup setup) {
    // Detection rows plot over K with H held; false-alarm rows plot over H with K held.
    const bool overGain = setup == Setup::Detection;
    std::map<double, MeasuredSet> byHeld;
    for (const Measurement& m : measurements) {
        const std::int64_t trials = m.reading.trials;
        const std::int64_t count = m.reading.counter;
        // These rows are skipped because clopperPearson would throw on them.
        if (m.setup != setup || trials < 1 || count < 0 || count > trials)
            continue;
        const CountRow row = countRow(m.gain, m.threshold, overGain, count, trials);
        const double held = overGain ? m.threshold : m.gain;
        // The map orders the sets by their held value and merges rows whose held value is exactly
        // equal; operator[] creates a set the first time its value appears.
        MeasuredSet& set = byHeld[held];
        set.held = held;
        set.points.push_back({overGain ? m.gain : m.threshold, row.estimate, row.low, row.high});
    }
    std::vector<MeasuredSet> sets;
    for (auto& [held, set] : byHeld) {
        sortByX(set.points);
        sets.push_back(std::move(set));
    }
    // One range over all sets gives every curve of the figure the same span; the floor is 0 over K
    // and −kMaxThreshold over H.
    const Range range = linearRange(sets, overGain ? 0.0 : -kMaxThreshold);
    for (MeasuredSet& set : sets)
        set.theory = theoryOver(range, false, [&](double x) {
            const double p =
                overGain ? detectionProbability(x, set.held) : falseAlarmProbability(set.held, x);
            return TheoryPoint{x, p, p, p};
        });
    return sets;
}

MeasuredSet varianceSet(std::span<const Measurement> measurements) {
    MeasuredSet set;
    for (const Measurement& m : measurements) {
        if (m.setup != Setup::Variance)
            continue;
        // A variance point takes the theory's range of readings at its K as its interval.
        const Interval range = varianceReadingRange(m.gain);
        set.points.push_back({m.gain, m.reading.recorder, range.low, range.high});
    }
    sortByX(set.points);
    // Without points there is no range to span, so the set has no theory either.
    if (set.points.empty())
        return set;
    set.theory = theoryOver(gainRange(set.points), true, [](double gain) {
        const Interval range = varianceReadingRange(gain);
        return TheoryPoint{gain, expectedVarianceReading(gain), range.low, range.high};
    });
    return set;
}

std::vector<MeasuredSet> setsOverSignalToNoise(std::span<const Measurement> measurements,
                                               double falseAlarm) {
    MeasuredSet set;
    set.held = falseAlarm;
    for (const Measurement& m : measurements) {
        const std::int64_t trials = m.reading.trials;
        const std::int64_t count = m.reading.counter;
        // Only K > 0 keeps q = 10/K finite, and only rows whose H is near the Neyman–Pearson
        // threshold of the held probability belong to this figure.
        if (m.setup != Setup::Detection || !(m.gain > 0.0) || trials < 1 || count < 0 ||
            count > trials || !nearNeymanPearson(m.gain, falseAlarm, m.threshold))
            continue;
        const CountRow row = countRow(m.gain, m.threshold, true, count, trials);
        set.points.push_back(
            {signalToNoise(m.gain), row.estimate, row.low, row.high, m.gain, m.threshold});
    }
    // Returns no set at all, not an empty one, so the figure's vector stays empty.
    if (set.points.empty())
        return {};
    sortByX(set.points);
    // gainRange works on any positive x, here q.
    set.theory = theoryOver(gainRange(set.points), false, [&](double q) {
        const double p = detectionAtFalseAlarm(q, falseAlarm);
        return TheoryPoint{q, p, p, p};
    });
    return {std::move(set)};
}

} // namespace

MeasuredFigures measuredFigures(std::span<const Measurement> measurements,
                                std::optional<double> heldFalseAlarm) {
    return {varianceSet(measurements), countSets(measurements, Setup::FalseAlarm),
            countSets(measurements, Setup::Detection),
            heldFalseAlarm ? setsOverSignalToNoise(measurements, *heldFalseAlarm)
                           : std::vector<MeasuredSet>{}};
}

} // namespace detector::analysis
