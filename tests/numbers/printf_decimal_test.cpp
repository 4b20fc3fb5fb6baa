/*
 * Checks numbers' printf-style writers against std::to_chars, which serves as the reference. Where
 * the library has to_chars for doubles, the shortest text, plain and scientific, is compared over
 * a large set of hard and random doubles. Fixed, scientific and general forms at several
 * precisions are compared over a few chosen values. The spelling of infinity, NaN and signed zero
 * is checked in every build, including one without to_chars.
 */
#include "numbers/printf_decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

#ifdef __cpp_lib_to_chars

// Writes through to_chars into an 800-character buffer. The longest text asked for, 6.02e23 in
// fixed form at precision 766, is 24 digits, a point and 766 decimals, 791 characters in all.
template <typename... Format> std::string toChars(double value, Format... format) {
    std::array<char, 800> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, format...).ptr;
    return std::string(text.data(), end);
}

// Doubles where shortest forms go wrong: every power of two (where the doubles that read back
// reach further above than below) and its neighbours, the ends of the range, integers at the
// edge of exactness, decimal ties, and a spread of random bit patterns.
std::vector<double> hardAndRandomDoubles() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e22,
                                  1e23,
                                  9007199254740993.0,
                                  0.3,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  123456.5,
                                  0.125,
                                  2.5e-7};
    // There are 2098 powers, from the smallest subnormal 2^-1074 to 2^1023. Each adds four values:
    // the power, the double below it, the double above it, and the negative of the power.
    for (int power = -1074; power <= 1023; ++power) {
        const double p = std::ldexp(1.0, power);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 2 * p), -p});
    }
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 20000; ++i) {
        // Random 64-bit patterns copied into a double reach every exponent, subnormals included.
        // memcpy reinterprets the bits without breaking aliasing rules.
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Patterns with every exponent bit set are infinities or NaNs. These are skipped here and
        // checked in the special-value test.
        if (std::isfinite(value))
            values.push_back(value);
    }
    return values;
}

TEST(PrintfDecimal, WritesWhatToCharsWrites) {
    for (const double value : hardAndRandomDoubles()) {
        // The second argument true selects the scientific shortest form, so both forms are
        // compared for each value.
        ASSERT_EQ(numbers::printfShortestText(value), toChars(value)) << value;
        ASSERT_EQ(numbers::printfShortestText(value, true),
                  toChars(value, std::chars_format::scientific))
            << value;
    }
    const double some[] = {0.0, -2.5, 1.0 / 3, 1e-300, 6.02e23, 0.005, 99.995};
    for (const double value : some)
        for (const int precision : {0, 1, 2, 4, 17, 766}) {
            EXPECT_EQ(numbers::printfText(value, 'e', precision),
                      toChars(value, std::chars_format::scientific, precision));
            EXPECT_EQ(numbers::printfText(value, 'f', precision),
                      toChars(value, std::chars_format::fixed, precision));
            EXPECT_EQ(numbers::printfText(value, 'g', precision),
                      toChars(value, std::chars_format::general, precision));
        }
}

#endif

// Kept outside the to_chars guard, so the spellings are fixed even where no reference is
// available.
TEST(PrintfDecimal, WritesTheSpecialValuesAsToCharsDoes) {
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(numbers::printfShortestText(infinity), "inf");
    EXPECT_EQ(numbers::printfShortestText(-infinity), "-inf");
    EXPECT_EQ(numbers::printfShortestText(std::nan("")), "nan");
    EXPECT_EQ(numbers::printfShortestText(-0.0), "-0");
    // Zero in scientific form still carries a two-digit exponent with its sign.
    EXPECT_EQ(numbers::printfShortestText(0.0, true), "0e+00");
}

} // namespace
