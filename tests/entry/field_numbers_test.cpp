// How the entry field reads a number from its text and writes a value back.
#include "entry/field_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// One row of the table: the text to read, the decimal separator the reader is told to accept, and
// the value it must give, or no value where the text must be refused.
struct ReadCase {
    const char16_t* text;
    char16_t separator;
    std::optional<double> expected;
};

class TextToNumber : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextToNumber, FollowsTheNumberGrammar) {
    const ReadCase& c = GetParam();
    const std::optional<double> number = entry::readNumber(c.text, c.separator);
    // Presence is asserted first, so a wrongly refused or wrongly accepted text stops the case
    // before the optional is dereferenced.
    ASSERT_EQ(number.has_value(), c.expected.has_value());
    if (number) {
        EXPECT_EQ(*number, *c.expected);
        // EXPECT_EQ counts -0.0 equal to 0.0, so the sign bit is checked on its own: texts such as
        // "-0" and "-." must read as positive zero.
        EXPECT_FALSE(std::signbit(*number) && *number == 0) << "negative zero";
    }
}

// An empty optional under a short name, so the expected column of the table reads as "fails".
constexpr std::nullopt_t fails = std::nullopt;

// The separator decides: "1,5" reads as 1.5 with ',' but fails with '.'. A lone separator reads as
// zero, even with a sign or an exponent, as in "-." and ".e5". Spaces at either end are accepted,
// but a tab, a no-break space or a non-ASCII digit are not. Underflow to zero, as in "1e-400", is
// accepted, while overflow fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumber,
    ::testing::Values(
        ReadCase{u"1.5", u'.', 1.5}, ReadCase{u"1,5", u',', 1.5}, ReadCase{u"1,5", u'.', fails},
        ReadCase{u"1.5", u',', fails}, ReadCase{u"  -12.25  ", u'.', -12.25},
        ReadCase{u"+7", u'.', 7.0}, ReadCase{u".", u'.', 0.0}, ReadCase{u",", u',', 0.0},
        ReadCase{u"-.", u'.', 0.0}, ReadCase{u"5.", u'.', 5.0}, ReadCase{u".25", u'.', 0.25},
        ReadCase{u"1e3", u'.', 1000.0}, ReadCase{u"2.5E-2", u'.', 0.025},
        ReadCase{u"1e+3", u'.', 1000.0}, ReadCase{u".e5", u'.', 0.0}, ReadCase{u"-0", u'.', 0.0},
        ReadCase{u"007", u'.', 7.0}, ReadCase{u"1e-400", u'.', 0.0},
        ReadCase{u"4.9e-324", u'.', std::numeric_limits<double>::denorm_min()},
        ReadCase{u"1.7976931348623157e308", u'.', std::numeric_limits<double>::max()},
        // Failures: empty, spaces, lone signs, missing digits, stray characters, overflow.
        ReadCase{u"", u'.', fails}, ReadCase{u"   ", u'.', fails}, ReadCase{u"-", u'.', fails},
        ReadCase{u"+", u'.', fails}, ReadCase{u"e5", u'.', fails}, ReadCase{u"1e", u'.', fails},
        ReadCase{u"1e+", u'.', fails}, ReadCase{u"1.5.", u'.', fails},
        ReadCase{u"1 5", u'.', fails}, ReadCase{u"\t1", u'.', fails}, ReadCase{u"1x", u'.', fails},
        ReadCase{u"--1", u'.', fails}, ReadCase{u"+-1", u'.', fails},
        ReadCase{u"0x10", u'.', fails}, ReadCase{u"inf", u'.', fails},
        ReadCase{u"nan", u'.', fails}, ReadCase{u"1e400", u'.', fails},
        ReadCase{u"-1e400", u'.', fails}, ReadCase{u"1e99999999999999999999", u'.', fails},
        ReadCase{u"\u0661", u'.', fails}, ReadCase{u"1\u00a0", u'.', fails}));

// printG uses six significant digits and always a full stop. It switches to exponent form from 1e6
// up and below 1e-4. 999999.5 rounds to a seventh digit, so it becomes "1e+06".
TEST(PrintG, WritesSixSignificantDigitsWithAFullStop) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.23456789, "1.23457"}, {0.0, "0"},         {-0.0, "0"},
                 {100000.0, "100000"},    {1e6, "1e+06"},     {0.0001, "0.0001"},
                 {0.00001, "1e-05"},      {-2.5, "-2.5"},     {1000.0, "1000"},
                 {1e300, "1e+300"},       {0.1 + 0.2, "0.3"}, {999999.5, "1e+06"}};
    // The narrow expected texts are passed through widened before comparing, and the value goes
    // into the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(entry::printG(c.value), entry::widened(c.text)) << c.value;
}

// numberToText rounds to fifteen significant digits, so 0.1 + 0.2 prints as "0.3". 123456789012345
// has exactly fifteen digits and stays plain, while 1e15 goes to exponent form, and the exponent
// keeps two digits, as in "e-07".
TEST(NumberToText, WritesFifteenSignificantDigitsWithTheGivenSeparator) {
    const struct {
        double value;
        char16_t separator;
        const char16_t* text;
    } cases[] = {{1.23456789, u',', u"1,23456789"},
                 {1.23456789, u'.', u"1.23456789"},
                 {0.1 + 0.2, u'.', u"0.3"},
                 {123456789012345.0, u'.', u"123456789012345"},
                 {1e15, u'.', u"1e+15"},
                 {-1.5e-7, u',', u"-1,5e-07"},
                 {0.0001, u',', u"0,0001"},
                 {-0.0, u'.', u"0"}};
    for (const auto& c : cases)
        EXPECT_EQ(entry::numberToText(c.value, c.separator), c.text) << c.value;
}

// Fifteen digits do not always pin down a double; 2.0 / 3.0 is one example. So the read-back is
// only held to EXPECT_DOUBLE_EQ's few units in the last place, not to exact equality.
TEST(NumberToText, ReadsBackAsTheSameTextsValue) {
    for (const double value : {1.23456789, -1.5e-7, 1e15, 6.02214076e23, 2.0 / 3.0}) {
        const std::u16string text = entry::numberToText(value, u',');
        const std::optional<double> back = entry::readNumber(text, u',');
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_DOUBLE_EQ(*back, value);
    }
}

// numberToExactText writes as many digits as the double needs and no more. 0.1 + 0.2 needs
// seventeen digits, while 0.1234567 keeps its short form. Reading the text back gives exactly the
// value, including the smallest negative subnormal and the largest double.
TEST(NumberToExactText, ReadsBackAsExactlyTheValue) {
    EXPECT_EQ(entry::numberToExactText(0.1 + 0.2, u','), u"0,30000000000000004");
    EXPECT_EQ(entry::numberToExactText(0.1234567, u'.'), u"0.1234567");
    for (const double value : {0.1 + 0.2, 1e20, -4.9e-324, 1.7976931348623157e308}) {
        const std::u16string text = entry::numberToExactText(value, u',');
        EXPECT_EQ(entry::readNumber(text, u','), value) << value;
    }
}

} // namespace
