/*
 * Tests valueRange, which turns a FROM, TO and STEP into a list of values plus an error code. The
 * first test checks the count and the final value, the second checks each value against the
 * decimal a user would type, and the third checks that each bad input gives its own error with no
 * values. The defaults admit 10001 values and refuse 10002, which the 0…10000 and 0…10001 cases
 * pin down.
 */
#include "analysis/value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using detector::analysis::RangeError;
using detector::analysis::valueRange;

constexpr double kInf = std::numeric_limits<double>::infinity();

// A range that must succeed. LAST can fall short of TO when STEP does not divide the span: 1.0 to
// 2.05 by 0.5 gives 1.0, 1.5 and 2.0.
struct Good {
    double from;
    double to;
    double step;
    std::size_t count;
    double last;
};

// In doubles 0.1 + 0.1 + 0.1 is 0.30000000000000004, just above 0.3, yet 0.0…0.3 by 0.1 must still
// give four values ending at exactly 0.3.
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
    }
}

// Every value of a decimal range is the double nearest to the decimal FROM + i * STEP, as if
// the user had typed it; one that no decimal place fits is FROM + i * STEP as computed.
struct Typed {
    double from;
    double to;
    double step;
    double scale; // value i is (first + i * units) / scale, each an exact integer
    double first;
    double units;
};

TEST(ValueRange, ValuesComeOutAsTyped) {
    for (const Typed t : {Typed{0.1, 0.7, 0.2, 10, 1, 2}, Typed{0.0, 1.0, 0.1, 10, 0, 1},
                          Typed{0.0, 1000.0, 0.1, 10, 0, 1}, Typed{2.5, 5000.0, 2.5, 10, 25, 25},
                          Typed{0.01, 20.0, 0.03, 100, 1, 3}, Typed{0.0, 0.3, 0.1, 10, 0, 1}}) {
        const auto range = valueRange(t.from, t.to, t.step);
        ASSERT_EQ(range.error, RangeError::None) << t.from << ":" << t.to << ":" << t.step;
        for (std::size_t i = 0; i < range.values.size(); ++i)
            ASSERT_EQ(range.values[i], (t.first + static_cast<double>(i) * t.units) / t.scale)
                << t.from << ":" << t.to << ":" << t.step << " value " << i;
    }
    // Values far below 1 must also match their decimals: value i equals what strtod reads from
    // "10e-201" up to "20e-201".
    const auto tiny = valueRange(1e-200, 2e-200, 1e-201);
    ASSERT_EQ(tiny.values.size(), 11u);
    for (std::size_t i = 0; i < tiny.values.size(); ++i)
        EXPECT_EQ(tiny.values[i], std::strtod((std::to_string(10 + i) + "e-201").c_str(), nullptr))
            << i;
    // A step of one third has no finite decimal, so the values are expected as 0.1 + i * STEP
    // computed in double.
    const double third = 1.0 / 3.0;
    const auto thirds = valueRange(0.1, 3.0, third);
    ASSERT_EQ(thirds.error, RangeError::None);
    for (std::size_t i = 0; i < thirds.values.size(); ++i)
        EXPECT_EQ(thirds.values[i], 0.1 + static_cast<double>(i) * third) << i;
}

struct Bad {
    double from;
    double to;
    double step;
    RangeError error;
};

// Doubles near 1e16 lie 2 apart, so a step of 0.5 cannot give distinct values there. With TO below
// FROM and a negative step, NegativeStep is expected rather than Reversed.
TEST(ValueRange, ReportsWhatIsWrong) {
    for (const Bad b :
         {Bad{0.0, 1.0, 0.0, RangeError::ZeroStep}, Bad{0.0, 1.0, -0.5, RangeError::NegativeStep},
          Bad{1.0, 0.0, -0.5, RangeError::NegativeStep}, Bad{1.0, 0.0, 0.5, RangeError::Reversed},
          Bad{0.0, 10001.0, 1.0, RangeError::TooManyValues},
          Bad{0.0, 1.0, 1e-300, RangeError::TooManyValues},
          Bad{-1e308, 1e308, 1.0, RangeError::TooManyValues},
          Bad{std::nan(""), 1.0, 1.0, RangeError::NotFinite},
          Bad{0.0, kInf, 1.0, RangeError::NotFinite},
          Bad{0.0, 1.0, std::nan(""), RangeError::NotFinite},
          Bad{1e16, 1e16 + 4.0, 0.5, RangeError::StepTooFine},
          Bad{1000.0, 1000.000000000001, 1e-13, RangeError::StepTooFine}}) {
        const auto range = valueRange(b.from, b.to, b.step);
        EXPECT_EQ(range.error, b.error) << b.from << ":" << b.to << ":" << b.step;
        EXPECT_TRUE(range.values.empty());
    }
    // The fourth argument caps the count: 0…10 by 1 has 11 values and is refused, while 0…9 has
    // exactly 10 and passes.
    EXPECT_EQ(valueRange(0.0, 10.0, 1.0, 10).error, RangeError::TooManyValues);
    EXPECT_EQ(valueRange(0.0, 9.0, 1.0, 10).values.size(), 10u);
}

} // namespace
