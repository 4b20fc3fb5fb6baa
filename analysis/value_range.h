// The values of a range FROM:TO:STEP, for series over thresholds or gains.
#pragma once

#include <cstddef>
#include <vector>

namespace detector::analysis {

inline constexpr std::size_t kMaxRangeValues = 10001;

enum class RangeError {
    None,
    NotFinite,     // FROM, TO or STEP is infinite or not a number
    ZeroStep,      // STEP is 0
    NegativeStep,  // STEP is below 0
    Reversed,      // TO lies below FROM
    TooManyValues, // more than the allowed number of values
    StepTooFine    // two neighbouring values come out as the same number
};

// FROM:TO:STEP of a setting that a series sweeps, as given: a run's range, a task's thresholds.
struct SweptRange {
    double from = 0.0;
    double to = 0.0;
    double step = 1.0;
    bool operator==(const SweptRange&) const = default;
};

struct ValueRange {
    std::vector<double> values; // empty unless error is None
    RangeError error = RangeError::None;
};

// FROM + i * STEP for i = 0, 1, ... up to TO inclusive, where a value that passes TO only by
// rounding counts as TO itself: 0:0.3:0.1 gives 0, 0.1, 0.2 and 0.3. FROM == TO gives one value.
// Each value is rounded to the last decimal place of FROM and STEP, so that a value the user
// could have typed comes out as typed (0.3, not 0.30000000000000004).
ValueRange valueRange(double from, double to, double step, std::size_t maxValues = kMaxRangeValues);

} // namespace detector::analysis
