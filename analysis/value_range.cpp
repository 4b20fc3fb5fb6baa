#include "value_range.h"

#include <algorithm>
#include <cmath>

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
    const auto count = static_cast<std::size_t>(steps) + 1;
    range.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        range.values.push_back(std::min(from + static_cast<double>(i) * step, to));
    return range;
}

} // namespace detector::analysis
