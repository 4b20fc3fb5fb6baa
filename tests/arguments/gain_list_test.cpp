// The further K of the operating characteristics, as typed into their field.
#include "arguments/gain_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using arguments::GainListError;
using arguments::parseGainList;

// One table row: the typed text, the gains it must yield, the expected error and the part of the
// text that error names; a refused text yields no gains, and an accepted one names no part.
struct GainListCase {
    std::string text;
    std::vector<double> gains;
    GainListError error;
    std::string part;
};

TEST(GainList, ReadsEitherDecimalMarkAndRefusesWhatIsNotAGain) {
    const GainListCase cases[] = {
        {"", {}, GainListError::None, ""},
        {" ; ;; ", {}, GainListError::None, ""},
        {"1.5", {1.5}, GainListError::None, ""},
        {"1,5", {1.5}, GainListError::None, ""},
        {" 4; 0,5 ;2.25;;1e2 ", {4, 0.5, 2.25, 100}, GainListError::None, ""},
        {"-0", {0}, GainListError::None, ""},
        {"0;1000", {0, 1000}, GainListError::None, ""},
        {"nan", {}, GainListError::NotANumber, "nan"},
        {"2; NaN", {}, GainListError::NotANumber, "NaN"},
        {"inf", {}, GainListError::NotANumber, "inf"},
        {"1e400", {}, GainListError::NotANumber, "1e400"},
        {"1,5,5", {}, GainListError::NotANumber, "1,5,5"},
        {"1.5,5", {}, GainListError::NotANumber, "1.5,5"},
        {"2 3", {}, GainListError::NotANumber, "2 3"},
        {"К", {}, GainListError::NotANumber, "К"},
        {"1000.5", {}, GainListError::OutOfRange, "1000.5"},
        {"3; -1", {}, GainListError::OutOfRange, "-1"},
    };
    for (const GainListCase& c : cases) {
        // 1000 is the largest gain, since "0;1000" passes and "1000.5" is out of range; 11 is the
        // most numbers a list may hold.
        const auto list = parseGainList(c.text, 1000, 11);
        EXPECT_EQ(list.error, c.error) << '"' << c.text << '"';
        EXPECT_EQ(list.gains, c.gains) << '"' << c.text << '"';
        EXPECT_EQ(list.part, c.part) << '"' << c.text << '"';
        // EXPECT_EQ finds -0 equal to 0, so the sign bit is checked on its own to show that "-0"
        // reads as a positive zero.
        if (!c.gains.empty() && c.gains.front() == 0) {
            EXPECT_FALSE(std::signbit(list.gains.front())) << "-0 reads as 0";
        }
    }
}

TEST(GainList, RefusesMoreNumbersThanAllowed) {
    std::string text;
    for (int k = 1; k <= 1000; ++k)
        text += std::to_string(k) + ";";
    // The 1000 numbers are all in range and the trailing ";" adds an empty part that is skipped,
    // so only the count fails; count reports 1000 while gains stays empty.
    const auto many = parseGainList(text, 1000, 11);
    EXPECT_EQ(many.error, GainListError::TooMany);
    EXPECT_EQ(many.count, 1000u);
    EXPECT_TRUE(many.gains.empty());
    // Eleven numbers sit exactly at the limit and are accepted, while a twelfth is refused.
    EXPECT_EQ(parseGainList("1;2;3;4;5;6;7;8;9;10;11", 1000, 11).gains.size(), 11u);
    EXPECT_EQ(parseGainList("1;2;3;4;5;6;7;8;9;10;11;12", 1000, 11).error, GainListError::TooMany);
}

} // namespace
