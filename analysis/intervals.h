// Exact confidence intervals of a probability from a count of trials.
#pragma once

#include <cstdint>

namespace detector::analysis {

struct Interval {
    double low = 0.0;
    double high = 0.0;
};

inline constexpr double kConfidence = 0.95;

// The exact (Clopper-Pearson) interval of a probability from count successes in trials
// trials: low is 0 for count 0 and high is 1 for count == trials. Throws std::invalid_argument
// unless 0 <= count <= trials, trials >= 1 and 0 < confidence < 1.
Interval clopperPearson(std::int64_t count, std::int64_t trials, double confidence = kConfidence);

} // namespace detector::analysis
