/*
 * Holds a fixed table of thirty variants and derives from it each task's thresholds, which task a
 * reading belongs to and how far each task has got. Thresholds are compared with same, a tolerance
 * of about 1e-9, so decimals read back from fields or the journal still match the table's doubles.
 * Threshold sweeps come from falseAlarmThresholds and rocThresholds, and the Neyman–Pearson
 * threshold is rounded as the student would type it. variantTask classifies one reading.
 * taskProgress makes four independent passes over all readings, so one reading may count towards
 * more than one task.
 */
#include "variants.h"

#include <boost/math/special_functions/erf.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace detector::analysis {
namespace {

// Number, task 1's gains, task 2's K and target, task 3's gains and false-alarm probability,
// task 4's gains, the analysis window's runs.
constexpr std::array<Variant, kVariantCount> kVariants{{
    {1, {0.6, 1.4, 1.9, 2.7, 3.8}, 2.8, 0.01, {3.5, 4.5, 6, 7, 8}, 0.01, {2, 4, 5}, 40},
    {2, {0.7, 1.2, 1.7, 2.7, 3.8}, 1.6, 0.001, {1.5, 4, 5, 7, 10}, 0.001, {2, 3, 4}, 50},
    {3, {0.8, 1.9, 2.5, 3.1, 4}, 0.8, 0.02, {1.5, 4, 5, 7, 8}, 0.05, {3, 4, 8}, 10},
    {4, {0.5, 1.2, 2, 2.6, 3.6}, 3.2, 0.002, {1.5, 3.5, 6, 7, 10}, 0.005, {2, 5, 6}, 20},
    {5, {0.5, 1, 1.5, 2.2, 3.4}, 2, 0.05, {1.5, 4, 5, 7, 10}, 0.05, {2, 3, 6}, 30},
    {6, {0.5, 1.1, 1.9, 2.7, 3.6}, 1, 0.005, {2, 3, 4, 6, 10}, 0.005, {2.5, 4, 5}, 40},
    {7, {0.6, 1.2, 2.5, 3.2, 4}, 4, 0.1, {2, 3.5, 4.5, 6, 8}, 0.1, {2, 3, 8}, 50},
    {8, {0.6, 1.2, 2.2, 2.8, 3.8}, 2.4, 0.01, {1.5, 2.5, 4.5, 6, 7}, 0.01, {2, 2.5, 4}, 10},
    {9, {0.8, 2.2, 2.9, 3.4, 4}, 1.2, 0.001, {2, 6, 7, 8, 10}, 0.001, {2.5, 4, 6}, 20},
    {10, {1.2, 2.1, 2.8, 3.3, 3.8}, 0.6, 0.02, {2, 3.5, 4.5, 7, 8}, 0.01, {2.5, 6, 8}, 30},
    {11, {1, 1.6, 2.1, 3, 3.6}, 2.8, 0.002, {2, 3.5, 4.5, 8, 10}, 0.001, {3, 4, 8}, 40},
    {12, {0.6, 1.3, 1.8, 2.6, 3.4}, 1.6, 0.05, {1.5, 3, 4, 6, 8}, 0.05, {2, 4, 8}, 50},
    {13, {0.5, 1.7, 2.8, 3.3, 4}, 0.8, 0.005, {2.5, 4, 5, 6, 8}, 0.005, {2, 3, 4}, 10},
    {14, {0.6, 1.1, 2, 2.6, 3.4}, 3.2, 0.1, {1.5, 2.5, 4.5, 6, 7}, 0.1, {2.5, 3, 6}, 20},
    {15, {0.5, 1.1, 1.9, 3.5, 4}, 2, 0.01, {2, 3, 4, 5, 6}, 0.005, {2, 2.5, 3}, 30},
    {16, {0.6, 1.1, 2.5, 3.3, 4}, 1, 0.001, {1.5, 3, 7, 8, 10}, 0.1, {2, 3, 8}, 40},
    {17, {0.5, 1.1, 2.6, 3.3, 4}, 4, 0.02, {3.5, 5, 6, 7, 8}, 0.01, {5, 6, 8}, 50},
    {18, {0.5, 1.3, 2.4, 2.9, 3.9}, 2.4, 0.002, {2.5, 3.5, 5, 6, 8}, 0.001, {2, 2.5, 6}, 10},
    {19, {0.8, 1.3, 2, 2.6, 3.9}, 1.2, 0.05, {3, 4, 6, 7, 10}, 0.05, {2.5, 6, 8}, 20},
    {20, {0.5, 1.1, 2, 2.8, 3.4}, 0.6, 0.005, {3, 6, 7, 8, 10}, 0.001, {4, 6, 8}, 30},
    {21, {0.7, 1.2, 1.8, 3.2, 3.7}, 2.8, 0.1, {2, 3, 6, 7, 10}, 0.05, {2.5, 4, 5}, 40},
    {22, {0.7, 1.2, 1.7, 2.8, 3.9}, 1.6, 0.01, {2.5, 5, 6, 7, 10}, 0.005, {5, 6, 8}, 50},
    {23, {0.8, 1.4, 2, 3.1, 3.9}, 0.8, 0.001, {1.5, 2.5, 3.5, 5, 6}, 0.1, {2, 4, 5}, 10},
    {24, {0.7, 1.2, 2.4, 3.1, 3.7}, 3.2, 0.02, {1.5, 4, 5, 7, 10}, 0.01, {4, 5, 8}, 20},
    {25, {0.8, 1.7, 2.2, 3.1, 4}, 2, 0.002, {2, 3, 5, 8, 10}, 0.1, {3, 4, 8}, 30},
    {26, {0.6, 1.2, 1.9, 3.1, 3.7}, 1, 0.05, {2, 3, 6, 7, 10}, 0.01, {2, 4, 6}, 40},
    {27, {1, 1.6, 2.1, 2.7, 3.3}, 4, 0.005, {2.5, 4, 6, 7, 10}, 0.001, {2, 2.5, 6}, 50},
    {28, {0.6, 1.2, 2.1, 3.5, 4}, 2.4, 0.1, {1.5, 3.5, 4.5, 8, 10}, 0.05, {5, 6, 8}, 10},
    {29, {0.6, 2.2, 2.8, 3.3, 3.8}, 1.2, 0.01, {2, 3.5, 5, 6, 10}, 0.005, {2, 2.5, 6}, 20},
    {30, {0.6, 1.1, 1.7, 2.5, 3.8}, 0.6, 0.001, {2.5, 3.5, 4.5, 7, 8}, 0.05, {2, 3, 6}, 30},
}};

// K and H come back from the fields and the journal as the decimals typed; a relative
// tolerance absorbs their binary rounding.
bool same(double a, double b) {
    // The tolerance is relative for values above 1 and an absolute 1e-9 below it, so it does not
    // shrink to nothing near zero.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// Takes any container of doubles, so it serves the five-gain and three-gain arrays alike. It is
// true if any element is the same as value within the tolerance of same.
bool contains(const auto& values, double value) {
    return std::any_of(std::begin(values), std::end(values),
                       [value](double v) { return same(v, value); });
}

// True when the threshold lies within the sweep's bounds, give or take 1e-9, and a whole number of
// steps from its start. For sweep 28:98:7, 42 is 2 steps and lies on it; 45 is about 2.43 steps
// and does not.
bool onSweep(const SweptRange& sweep, double threshold) {
    if (threshold < sweep.from - 1e-9 || threshold > sweep.to + 1e-9)
        return false;
    const double steps = (threshold - sweep.from) / sweep.step;
    return same(steps, std::round(steps));
}

// The double nearest the value's decimal to `decimals` places: what the same decimal typed into
// a field reads as.
double nearestDecimal(double value, int decimals) {
    // The value is scaled by 10^decimals, rounded half away from zero to a whole number and scaled
    // back. With 2 decimals that means times 100, round, divide by 100.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Task 3's point: the gain is one of its detection gains and the threshold is within a typed step
// of its Neyman–Pearson threshold.
bool atNeymanPearson(const Variant& variant, double gain, double threshold) {
    return contains(variant.detectionGains, gain) &&
           nearNeymanPearson(gain, variant.detectionFalseAlarm, threshold);
}

// Task 4's point: the gain is one of its ROC gains and the threshold lies on that variant's ROC
// sweep.
bool onRocCurve(const Variant& variant, double gain, double threshold) {
    return contains(variant.rocGains, gain) && onSweep(rocThresholds(variant), threshold);
}

} // namespace

// Returns a reference to the static table, so callers read the rows without copying them.
const std::array<Variant, kVariantCount>& variants() {
    return kVariants;
}

// Numbers past 30 wrap around: 31 gives (31 − 1) % 30 = 0, row one, and 99 gives 98 % 30 = 8, row
// nine. The copy keeps the row's own number field, so findVariant(31)->number is 1.
std::optional<Variant> findVariant(int number) {
    if (number < 1 || number > kMaxVariantNumber)
        return std::nullopt;
    return kVariants[static_cast<std::size_t>((number - 1) % kVariantCount)];
}

// One standard deviation is 10·K. For K = 2.8 that is 28, so the sweep runs 28:98:7, which is 11
// thresholds.
SweptRange falseAlarmThresholds(const Variant& variant) {
    const double sd = 10 * variant.falseAlarmGain;
    return {nearestDecimal(sd, 2), nearestDecimal(3.5 * sd, 2), nearestDecimal(sd / 4, 2)};
}

// The upper end is rounded up to the next multiple of 10. A sum of 213, for example, gives
// ceil(21.3)·10 = 220.
SweptRange rocThresholds(const Variant& variant) {
    const double largest = *std::max_element(variant.rocGains.begin(), variant.rocGains.end());
    return {0, std::ceil((kSamplesPerTrial + 4 * 10 * largest) / 10) * 10, 2};
}

// Rounds to 0.1 before comparing, so a value that would be typed as 100 gets the 1 mV step. For
// 99.96 that gives 100.0 and a step of 1; for 99.94 it gives 99.9 and a step of 0.1.
double typedThresholdStep(double threshold) {
    return std::abs(nearestDecimal(threshold, 1)) < 100 ? 0.1 : 1.0;
}

// One decimal when the step is 0.1, none when it is 1. With 99.96 the result is 100, matching the
// step chosen above.
double typedThreshold(double threshold) {
    return nearestDecimal(threshold, typedThresholdStep(threshold) < 1 ? 1 : 0);
}

// sqrt(2)·erfc_inv(2p) is the z at which the standard normal tail Q(z) equals p. For p = 0.01, z ≈
// 2.326, and at K = 2.8 this gives 28 · 2.326 ≈ 65.14, typed as 65.1. The table's probabilities
// all lie between 0 and 1.
double neymanPearsonThreshold(double gain, double falseAlarm) {
    const double z = std::sqrt(2.0) * boost::math::erfc_inv(2.0 * falseAlarm);
    return typedThreshold(10 * gain * z);
}

// One typed step either way still matches. Against 65.1, both 65.0 and 65.2 pass and 64.9 fails.
// The extra 1e-9 lets binary differences such as 65.2 − 65.1 pass, which come out a hair above
// 0.1.
bool nearNeymanPearson(double gain, double falseAlarm, double threshold) {
    const double rounded = neymanPearsonThreshold(gain, falseAlarm);
    return std::abs(threshold - rounded) <= typedThresholdStep(rounded) + 1e-9;
}

// The checks run in order and the first match wins. A false-alarm reading that fits both task 2
// and task 3 is counted as task 2, and task 4 is tried only after task 3. A variance reading needs
// only the gain.
std::optional<int> variantTask(const Variant& variant, Setup setup, double gain, double threshold) {
    switch (setup) {
    case Setup::Variance:
        if (contains(variant.varianceGains, gain))
            return 1;
        break;
    case Setup::FalseAlarm:
        if (same(gain, variant.falseAlarmGain) &&
            (onSweep(falseAlarmThresholds(variant), threshold) ||
             nearNeymanPearson(gain, variant.falseAlarmTarget, threshold)))
            return 2;
        if (atNeymanPearson(variant, gain, threshold))
            return 3;
        if (onRocCurve(variant, gain, threshold))
            return 4;
        break;
    case Setup::Detection:
        if (atNeymanPearson(variant, gain, threshold))
            return 3;
        if (onRocCurve(variant, gain, threshold))
            return 4;
        break;
    }
    return std::nullopt;
}

namespace {

// Readings at one gain are capped at this count, so extra repeats add nothing.
constexpr int kVarianceReadingsPerGain = 5;

// The sweep's point a threshold lies on, counted from its start.
long sweepPoint(const SweptRange& sweep, double threshold) {
    return std::lround((threshold - sweep.from) / sweep.step);
}

// For 28:98:7 this is lround(70 / 7) + 1 = 11 points.
long sweepPoints(const SweptRange& sweep) {
    return sweepPoint(sweep, sweep.to) + 1;
}

// The index of the gain among the values, or -1.
int gainIndex(const auto& values, double gain) {
    for (std::size_t i = 0; i < std::size(values); ++i)
        if (same(values[i], gain))
            return static_cast<int>(i);
    return -1;
}

// Readings that are not of the variance setup, or whose gain is not one of the five, are skipped.
// Seven readings at one gain count as 5, and asked is 5 gains × 5 = 25.
TaskProgress varianceTask(const Variant& variant, std::span<const Measurement> readings) {
    std::map<int, int> perGain;
    for (const Measurement& r : readings)
        if (const int i = gainIndex(variant.varianceGains, r.gain);
            r.setup == Setup::Variance && i >= 0)
            perGain[i] = std::min(perGain[i] + 1, kVarianceReadingsPerGain);
    int done = 0;
    for (const auto& [gain, count] : perGain)
        done += count;
    return {1, done, static_cast<int>(variant.varianceGains.size()) * kVarianceReadingsPerGain};
}

// done is the number of distinct sweep points measured, plus one if any reading hit the target
// threshold, plus one if a false-alarm curve over H exists at task 2's K. asked is the sweep's
// points plus those two, 13 for an 11-point sweep.
TaskProgress falseAlarmTask(const Variant& variant, std::span<const Measurement> readings,
                            std::span<const CurveRun> curves) {
    const SweptRange sweep = falseAlarmThresholds(variant);
    std::set<long> points;
    bool atTarget = false;
    for (const Measurement& r : readings) {
        if (r.setup != Setup::FalseAlarm || !same(r.gain, variant.falseAlarmGain))
            continue;
        if (onSweep(sweep, r.threshold))
            points.insert(sweepPoint(sweep, r.threshold));
        atTarget = atTarget || nearNeymanPearson(r.gain, variant.falseAlarmTarget, r.threshold);
    }
    const bool curve = std::any_of(curves.begin(), curves.end(), [&](const CurveRun& c) {
        return c.kind == SeriesKind::FalseAlarm && !c.overGains &&
               same(c.gain, variant.falseAlarmGain);
    });
    return {2, static_cast<int>(points.size()) + atTarget + curve,
            static_cast<int>(sweepPoints(sweep)) + 2};
}

// The key is the pair of gain index and setup, so a false-alarm and a detection reading at the
// same gain count separately. Any setup other than variance is counted, and asked is twice the
// five gains, 10.
TaskProgress detectionTask(const Variant& variant, std::span<const Measurement> readings) {
    std::set<std::pair<int, Setup>> done;
    for (const Measurement& r : readings)
        if (r.setup != Setup::Variance && atNeymanPearson(variant, r.gain, r.threshold))
            done.insert({gainIndex(variant.detectionGains, r.gain), r.setup});
    return {3, static_cast<int>(done.size()), 2 * static_cast<int>(variant.detectionGains.size())};
}

// Task 4's check points: both at one K and H make two; either alone one.
int rocCheckPoints(const Variant& variant, std::span<const Measurement> readings) {
    // Groups readings on the ROC curve by gain index and sweep point, and collects the distinct
    // setups at each. The result is the largest such count at any one point.
    std::map<std::pair<int, long>, std::set<Setup>> setupsAt;
    const SweptRange sweep = rocThresholds(variant);
    for (const Measurement& r : readings)
        if (r.setup != Setup::Variance && onRocCurve(variant, r.gain, r.threshold))
            setupsAt[{gainIndex(variant.rocGains, r.gain), sweepPoint(sweep, r.threshold)}].insert(
                r.setup);
    std::size_t most = 0;
    for (const auto& [point, setups] : setupsAt)
        most = std::max(most, setups.size());
    return static_cast<int>(most);
}

// Counts the distinct ROC gains that have a ROC curve, plus the check points. asked is 3 gains + 2
// = 5.
TaskProgress rocTask(const Variant& variant, std::span<const Measurement> readings,
                     std::span<const CurveRun> curves) {
    std::set<int> gains;
    for (const CurveRun& c : curves)
        if (const int i = gainIndex(variant.rocGains, c.gain); c.kind == SeriesKind::Roc && i >= 0)
            gains.insert(i);
    return {4, static_cast<int>(gains.size()) + rocCheckPoints(variant, readings),
            static_cast<int>(variant.rocGains.size()) + 2};
}

} // namespace

// The four results come in task order, 1 to 4. Each pass sees every reading and curve.
std::array<TaskProgress, 4> taskProgress(const Variant& variant,
                                         std::span<const Measurement> readings,
                                         std::span<const CurveRun> curves) {
    return {varianceTask(variant, readings), falseAlarmTask(variant, readings, curves),
            detectionTask(variant, readings), rocTask(variant, readings, curves)};
}

} // namespace detector::analysis
