/*
 * Checks the text forms of doubles in numbers against tables and against the C library. exactText
 * must give the shortest text that strtod reads back as the same double. significantText,
 * fixedText and scientificText must match snprintf's %g, %f and %e for the same precision.
 * withDecimalComma, probabilityText and plainProbabilityText must give texts with a comma for the
 * point, rounded to the number of significant digits they are given.
 */
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

// Each case fixes the expected text and, through the read-back below, that no bits are lost.
TEST(ExactText, IsTheShortestTextThatReadsBackAsTheSameDouble) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.1 + 0.2 is the double just above 0.3, so it needs 17 digits to tell it apart. The zero of
    // negative sign keeps its minus. 1000 and 5000 stay plain, while 1e22 takes the exponent
    // because "1e+22" is shorter than its 23 plain digits.
    const Case cases[] = {
        {1, "1"},
        {25, "25"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1000, "1000"},
        {5000, "5000"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {1e-300, "1e-300"},
        {0, "0"},
        {-0.0, "-0"},
        {5e-324, "5e-324"},
        {1e22, "1e+22"},
    };
    for (const Case& c : cases) {
        const std::string text = numbers::exactText(c.value);
        EXPECT_EQ(text, c.text);
        // strtod is the independent check: a text that matched the table but lost bits would fail
        // here.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << c.text;
    }
}

// The fixed and significant forms are printf's, whatever the value: compared over many doubles
// of every size.
TEST(PrintfForms, AgreeWithPrintfInTheCLocale) {
    // A fixed seed draws the same 20000 values each run, so a failure repeats and its value can be
    // printed.
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // The longest text here is %.7f of the largest double: a sign, 309 integer digits, the point
    // and 7 decimals, 318 characters in all, which fits in 512.
    char expected[512];
    for (int i = 0; i < 20000; ++i) {
        // A mantissa in (-10, 10) times 10 to a power from -30 to 30 reaches from near zero up to
        // about 1e31. That spans %g's switch between plain and exponent forms and %f texts with
        // many leading zeros.
        const double value = mantissa(generator) * std::pow(10.0, exponent(generator));
        for (const int digits : {3, 4, 6, 10, 15, 17}) {
            std::snprintf(expected, sizeof expected, "%.*g", digits, value);
            ASSERT_EQ(numbers::significantText(value, digits), expected) << value;
        }
        for (const int decimals : {0, 2, 7}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            ASSERT_EQ(numbers::fixedText(value, decimals), expected) << value;
        }
        std::snprintf(expected, sizeof expected, "%.6e", value);
        ASSERT_EQ(numbers::scientificText(value, 6), expected) << value;
    }
    // The negative of the largest double gives the longest fixed text, with every integer digit
    // written out.
    const double largest = std::numeric_limits<double>::max();
    std::snprintf(expected, sizeof expected, "%.7f", -largest);
    EXPECT_EQ(numbers::fixedText(-largest, 7), expected);
}

// Only the point changes: a text without one is returned unchanged, and the exponent part of
// "2.532e-05" is kept.
TEST(DecimalComma, ReplacesThePointOnly) {
    EXPECT_EQ(numbers::withDecimalComma("97.92"), "97,92");
    EXPECT_EQ(numbers::withDecimalComma("1000"), "1000");
    EXPECT_EQ(numbers::withDecimalComma("2.532e-05"), "2,532e-05");
}

TEST(ProbabilityText, HasTheNamedDigitsAndADecimalComma) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // The expected texts fit rounding to a number of significant digits with trailing zeros
    // dropped. For example, 0.0034599… at four digits is 0.003460, shown as 0,00346. At the chart
    // digits, 0.99951 rounds up to 1. The zero of negative sign shows as "0", not "-0".
    const Case cases[] = {
        {0.008, numbers::kProbabilityDigits, "0,008"},
        {0.0034599761653293115, numbers::kProbabilityDigits, "0,00346"},
        {0.006185173684085551, numbers::kProbabilityDigits, "0,006185"},
        {2.532e-05, numbers::kProbabilityDigits, "2,532e-05"},
        {1, numbers::kProbabilityDigits, "1"},
        {0, numbers::kProbabilityDigits, "0"},
        {-0.0, numbers::kProbabilityDigits, "0"},
        {0.006185173684085551, numbers::kChartProbabilityDigits, "0,00619"},
        {0.99951, numbers::kChartProbabilityDigits, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers::probabilityText(c.value, c.digits), c.text) << c.value;
}

// The report's tables: the same digits as the journal's, never an exponent.
TEST(PlainProbabilityText, WritesTheDigitsOutWithoutAnExponent) {
    // These are the same rounded digits as probabilityText's, written without an exponent.
    // 2.5317e-05 rounds to 2.532e-05 and is written as 0,00002532. 0.999951 rounds up to 1, while
    // 0.99951 stays 0,9995.
    const std::pair<double, const char*> cases[] = {
        {2.532e-05, "0,00002532"},
        {2.5317e-05, "0,00002532"},
        {0.0034599761653293115, "0,00346"},
        {0.006185173684085551, "0,006185"},
        {0.99951, "0,9995"},
        {0.999951, "1"},
        {1, "1"},
        {0, "0"},
        {-0.0, "0"},
        {1e-12, "0,000000000001"},
        {0.5, "0,5"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(numbers::plainProbabilityText(value), text) << value;
}

} // namespace
