/*
 * Checks the count, trials and confidence, then asks Boost's binomial distribution for the exact
 * Clopper–Pearson bounds, splitting what the confidence leaves out evenly between the two tails.
 */
#include "intervals.h"

#include <boost/math/distributions/binomial.hpp>

#include <stdexcept>

namespace detector::analysis {

Interval clopperPearson(std::int64_t count, std::int64_t trials, double confidence) {
    if (trials < 1 || count < 0 || count > trials)
        throw std::invalid_argument("a count must lie between 0 and a positive number of trials");
    if (!(confidence > 0.0 && confidence < 1.0))
        throw std::invalid_argument("a confidence must lie strictly between 0 and 1");
    using Binomial = boost::math::binomial_distribution<double>;
    // Counts convert to double exactly for any value up to 2^53.
    const double n = static_cast<double>(trials);
    const double k = static_cast<double>(count);
    // With confidence 0.95, tail is 0.025, so each bound leaves 2.5 % outside on its own side.
    const double tail = (1.0 - confidence) / 2.0;
    return {Binomial::find_lower_bound_on_p(n, k, tail, Binomial::clopper_pearson_exact_interval),
            Binomial::find_upper_bound_on_p(n, k, tail, Binomial::clopper_pearson_exact_interval)};
}

} // namespace detector::analysis
