#include "value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using detector::analysis::RangeError;
using detector::analysis::valueRange;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Good {
    double from;
    double to;
    double step;
    std::size_t count;
    double last;
};

TEST(ValueRange, ReachesToInclusiveDespiteRounding) {
    for (const Good g : {Good{0.0, 150.0, 1.5, 101, 150.0}, Good{0.0, 0.3, 0.1, 4, 0.3},
                         Good{5.0, 5.0, 1.0, 1, 5.0}, Good{1.0, 2.05, 0.5, 3, 2.0},
                         Good{0.1, 0.7, 0.2, 4, 0.7}, Good{0.0, 10000.0, 1.0, 10001, 10000.0},
                         Good{0.0, 1.0, 0.0001, 10001, 1.0}, Good{-3.0, 3.0, 3.0, 3, 3.0}}) {
        const auto range = valueRange(g.from, g.to, g.step);
        ASSERT_EQ(range.error, RangeError::None) << g.from << ":" << g.to << ":" << g.step;
        ASSERT_EQ(range.values.size(), g.count) << g.from << ":" << g.to << ":" << g.step;
        EXPECT_EQ(range.values.front(), g.from);
        EXPECT_EQ(range.values.back(), g.last) << g.from << ":" << g.to << ":" << g.step;
        // Each value is FROM + i * STEP, not a running sum that drifts.
        const std::size_t middle = g.count / 2;
        if (middle + 1 < g.count) {
            EXPECT_EQ(range.values[middle], g.from + static_cast<double>(middle) * g.step);
        }
    }
}

struct Bad {
    double from;
    double to;
    double step;
    RangeError error;
};

TEST(ValueRange, ReportsWhatIsWrong) {
    for (const Bad b :
         {Bad{0.0, 1.0, 0.0, RangeError::ZeroStep}, Bad{0.0, 1.0, -0.5, RangeError::NegativeStep},
          Bad{1.0, 0.0, -0.5, RangeError::NegativeStep}, Bad{1.0, 0.0, 0.5, RangeError::Reversed},
          Bad{0.0, 10001.0, 1.0, RangeError::TooManyValues},
          Bad{0.0, 1.0, 1e-300, RangeError::TooManyValues},
          Bad{-1e308, 1e308, 1.0, RangeError::TooManyValues},
          Bad{std::nan(""), 1.0, 1.0, RangeError::NotFinite},
          Bad{0.0, kInf, 1.0, RangeError::NotFinite},
          Bad{0.0, 1.0, std::nan(""), RangeError::NotFinite}}) {
        const auto range = valueRange(b.from, b.to, b.step);
        EXPECT_EQ(range.error, b.error) << b.from << ":" << b.to << ":" << b.step;
        EXPECT_TRUE(range.values.empty());
    }
    EXPECT_EQ(valueRange(0.0, 10.0, 1.0, 10).error, RangeError::TooManyValues);
    EXPECT_EQ(valueRange(0.0, 9.0, 1.0, 10).values.size(), 10u);
}

} // namespace
