#include "analysis/intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using detector::analysis::clopperPearson;
using detector::analysis::Interval;

// P(X <= k) for X binomial with n trials and probability p, summed term by term from the
// logarithms of the binomial coefficients C(n, i), i = 0..k.
class BinomialCdf {
public:
    BinomialCdf(std::int64_t k, std::int64_t n) : m_n(n) {
        for (std::int64_t i = 0; i <= k; ++i)
            m_logCoefficients.push_back(std::lgamma(n + 1.0L) - std::lgamma(i + 1.0L) -
                                        std::lgamma(n - i + 1.0L));
    }
    long double operator()(long double p) const {
        const long double logP = std::log(p);
        const long double logQ = std::log1p(-p);
        long double sum = 0.0L;
        for (std::size_t i = 0; i < m_logCoefficients.size(); ++i)
            sum += std::exp(m_logCoefficients[i] + i * logP + (m_n - i) * logQ);
        return sum;
    }

private:
    std::int64_t m_n;
    std::vector<long double> m_logCoefficients;
};

// The p in (0, 1) where the falling function P(X <= k) crosses target, by bisection.
long double solveCdf(std::int64_t k, std::int64_t n, long double target) {
    const BinomialCdf cdf(k, n);
    long double low = 0.0L;
    long double high = 1.0L;
    for (int i = 0; i < 80; ++i) {
        const long double mid = (low + high) / 2;
        (cdf(mid) > target ? low : high) = mid;
    }
    return (low + high) / 2;
}

// The exact interval by definition: the lower end is the p at which k or more successes have
// probability alpha/2, the upper the p at which k or fewer have.
Interval byBisection(std::int64_t k, std::int64_t n, double confidence) {
    const long double tail = (1.0L - confidence) / 2;
    const long double low = k == 0 ? 0.0L : solveCdf(k - 1, n, 1.0L - tail);
    const long double high = k == n ? 1.0L : solveCdf(k, n, tail);
    return {static_cast<double>(low), static_cast<double>(high)};
}

struct Case {
    std::int64_t count;
    std::int64_t trials;
    double confidence;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.count << " of " << c.trials << " at " << c.confidence;
}

class ClopperPearson : public ::testing::TestWithParam<Case> {};

TEST_P(ClopperPearson, MatchesABisectionOnTheBinomialLaw) {
    const Case c = GetParam();
    const Interval got = clopperPearson(c.count, c.trials, c.confidence);
    const Interval want = byBisection(c.count, c.trials, c.confidence);
    const double tolerance = 1e-10 * (want.high - want.low);
    EXPECT_NEAR(got.low, want.low, tolerance);
    EXPECT_NEAR(got.high, want.high, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Table, ClopperPearson,
                         ::testing::Values(Case{0, 1, 0.95}, Case{1, 1, 0.95}, Case{0, 10, 0.95},
                                           Case{5, 10, 0.95}, Case{10, 10, 0.95}, Case{3, 20, 0.95},
                                           Case{0, 1000, 0.95}, Case{6, 1000, 0.95},
                                           Case{6, 1000, 0.99}, Case{500, 1000, 0.95},
                                           Case{999, 1000, 0.95}, Case{1000, 1000, 0.95},
                                           Case{62, 10000, 0.95}, Case{9999, 10000, 0.95}));

// Ends in closed form, (1 - p)^n = 0.025 and p^n = 0.025, and the textbook interval for 5 of 10.
TEST(ClopperPearsonTable, PublishedValues) {
    EXPECT_NEAR(clopperPearson(0, 1000).high, 0.0036820838968656721, 1e-16);
    EXPECT_EQ(clopperPearson(0, 1000).low, 0.0);
    EXPECT_NEAR(clopperPearson(1000, 1000).low, std::pow(0.025, 1.0 / 1000), 1e-15);
    EXPECT_EQ(clopperPearson(1000, 1000).high, 1.0);
    EXPECT_NEAR(clopperPearson(6, 1000).low, 0.0022049824851513773, 1e-16);
    EXPECT_NEAR(clopperPearson(6, 1000).high, 0.013013423270974498, 1e-16);
    EXPECT_NEAR(clopperPearson(5, 10).low, 0.1871, 0.00005);
    EXPECT_NEAR(clopperPearson(5, 10).high, 0.8129, 0.00005);
}

TEST(ClopperPearsonTable, RefusesImpossibleCounts) {
    for (const Case c : {Case{0, 0, 0.95}, Case{-1, 10, 0.95}, Case{11, 10, 0.95}, Case{1, 10, 0.0},
                         Case{1, 10, 1.0}, Case{1, 10, std::nan("")}})
        EXPECT_THROW(clopperPearson(c.count, c.trials, c.confidence), std::invalid_argument)
            << c.count << " of " << c.trials << " at " << c.confidence;
}

} // namespace
