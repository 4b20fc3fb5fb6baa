#include "value_range.h"

#include "numbers/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace detector::analysis {

namespace {

// How far, in steps, a range may fall short of its next value and still reach it: far above
// the rounding of decimal FROM, TO and STEP, far below any step a user would mean.
constexpr double kStepSlack = 1e-9;

RangeError checkRange(double from, double to, double step) {
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step))
        return RangeError::NotFinite;
    if (step == 0.0)
        return RangeError::ZeroStep;
    if (step < 0.0)
        return RangeError::NegativeStep;
    if (to < from)
        return RangeError::Reversed;
    return RangeError::None;
}

// The power of ten of the last digit in the shortest decimal that reads back as x: -1 for 0.1,
// 0 for 25, 2 for 1e+02; none for zero, which has no last digit.
std::optional<int> lastDecimalPlace(double x) {
    if (x == 0.0)
        return std::nullopt;
    const std::string digits = numbers::exactScientificText(x); // "-1.2345e-05"
    const std::size_t e = digits.find('e');
    const auto significant =
        static_cast<int>(std::count_if(digits.begin(), digits.begin() + static_cast<long>(e),
                                       [](char c) { return c >= '0' && c <= '9'; }));
    return std::atoi(digits.c_str() + e + 1) - (significant - 1);
}

// The decimal place that every value of the range ends at, when rounding to it removes only the
// binary error of FROM + i * STEP: that error is a few units in the last place of the largest
// value, and the place must lie well above it, or the rounding could move a value.
std::optional<int> commonDecimalPlace(double from, double to, double step) {
    const std::optional<int> fromPlace = lastDecimalPlace(from);
    const std::optional<int> stepPlace = lastDecimalPlace(step);
    const int place = std::min(fromPlace.value_or(*stepPlace), *stepPlace);
    const double largest = std::max(std::abs(from), std::abs(to));
    const double unit = std::nextafter(largest, std::numeric_limits<double>::infinity()) - largest;
    if (!(std::pow(10.0, place) >= 64.0 * unit))
        return std::nullopt;
    return place;
}

// The value rounded to the given decimal place, as printf rounds a decimal, and read back.
double roundedToPlace(double value, int place) {
    const int decimals = std::max(0, -place);
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

ValueRange valueRange(double from, double to, double step, std::size_t maxValues) {
    ValueRange range;
    range.error = checkRange(from, to, step);
    if (range.error != RangeError::None)
        return range;
    const double steps = std::floor((to - from) / step + kStepSlack);
    // Also catches an overflowing quotient: a tiny step over a wide range gives infinity.
    if (!(steps + 1.0 <= static_cast<double>(maxValues))) {
        range.error = RangeError::TooManyValues;
        return range;
    }
    const std::optional<int> place = commonDecimalPlace(from, to, step);
    const auto count = static_cast<std::size_t>(steps) + 1;
    range.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double value = from + static_cast<double>(i) * step;
        range.values.push_back(std::min(place ? roundedToPlace(value, *place) : value, to));
        if (i > 0 && !(range.values[i] > range.values[i - 1])) {
            range.values.clear();
            range.error = RangeError::StepTooFine;
            return range;
        }
    }
    return range;
}

} // namespace detector::analysis
