#include "variants.h"

#include <boost/math/special_functions/erf.hpp>

#include <algorithm>
#include <cmath>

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
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

bool contains(const auto& values, double value) {
    return std::any_of(std::begin(values), std::end(values),
                       [value](double v) { return same(v, value); });
}

bool onSweep(const SweptRange& sweep, double threshold) {
    if (threshold < sweep.from - 1e-9 || threshold > sweep.to + 1e-9)
        return false;
    const double steps = (threshold - sweep.from) / sweep.step;
    return same(steps, std::round(steps));
}

// The double nearest the value's decimal to `decimals` places: what the same decimal typed into
// a field reads as.
double nearestDecimal(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

bool atNeymanPearson(const Variant& variant, double gain, double threshold) {
    return contains(variant.detectionGains, gain) &&
           nearNeymanPearson(gain, variant.detectionFalseAlarm, threshold);
}

bool onRocCurve(const Variant& variant, double gain, double threshold) {
    return contains(variant.rocGains, gain) && onSweep(rocThresholds(variant), threshold);
}

} // namespace

const std::array<Variant, kVariantCount>& variants() {
    return kVariants;
}

std::optional<Variant> findVariant(int number) {
    if (number < 1 || number > kMaxVariantNumber)
        return std::nullopt;
    return kVariants[static_cast<std::size_t>((number - 1) % kVariantCount)];
}

SweptRange falseAlarmThresholds(const Variant& variant) {
    const double sd = 10 * variant.falseAlarmGain;
    return {nearestDecimal(sd, 2), nearestDecimal(3.5 * sd, 2), nearestDecimal(sd / 4, 2)};
}

SweptRange rocThresholds(const Variant& variant) {
    const double largest = *std::max_element(variant.rocGains.begin(), variant.rocGains.end());
    return {0, std::ceil((kSamplesPerTrial + 4 * 10 * largest) / 10) * 10, 2};
}

double typedThresholdStep(double threshold) {
    return std::abs(nearestDecimal(threshold, 1)) < 100 ? 0.1 : 1.0;
}

double typedThreshold(double threshold) {
    return nearestDecimal(threshold, typedThresholdStep(threshold) < 1 ? 1 : 0);
}

double neymanPearsonThreshold(double gain, double falseAlarm) {
    const double z = std::sqrt(2.0) * boost::math::erfc_inv(2.0 * falseAlarm);
    return typedThreshold(10 * gain * z);
}

bool nearNeymanPearson(double gain, double falseAlarm, double threshold) {
    const double rounded = neymanPearsonThreshold(gain, falseAlarm);
    return std::abs(threshold - rounded) <= typedThresholdStep(rounded) + 1e-9;
}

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

} // namespace detector::analysis
