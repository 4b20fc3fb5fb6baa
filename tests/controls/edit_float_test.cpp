// The value of the numeric entry field: commits, limits, correction and the shown text.
#include "controls/EditFloatUnit.h"
#include "edit_float_messages.h"

#include "platform/locale_numbers.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Texts = std::vector<QString>;

// Each test gets a new field, a recorder that collects the texts of the messages the field shows,
// and the decimal mark held at '.'. Members are built in declaration order, so the recorder and
// the mark are in place before the field is constructed, and they are destroyed after it.
class EditFloatTest : public ::testing::Test {
protected:
    // Limits and value are set with messages off, so that only the step under test shows any.
    void configure(double min, double max, double value, bool corrType, bool corrMsg) {
        field.SetCorrMsg(false);
        field.SetMin(-1e300); // any upper limit can then be set first
        // Max is set before Min, because the field refuses limits that would cross. For example,
        // configure(-10, -5, ...) on a new field (range 0..1) first sets min to -1e300, then max
        // to -5, then min to -10. Setting -5 directly over a min of 0 would be refused.
        field.SetMax(max);
        field.SetMin(min);
        // The value is set after both limits, so it is kept within the new range and not the old
        // one.
        field.SetVal(value);
        field.SetCorrType(corrType);
        // Messages are turned on last, so the steps above stay silent whatever the case asks for.
        field.SetCorrMsg(corrMsg);
        // Refusals are recorded even with messages off. Clearing the recorder leaves only what the
        // test's own step produces.
        recorder.clear();
    }

    platform::MessageRecorder recorder;
    // With the mark fixed for the whole fixture, expected texts such as "2.5" do not depend on the
    // machine's locale.
    platform::ScopedDecimalSeparator separator{u'.'};
    TEditFloat field;
};

// Checks the defaults of a new field. With messages then turned on, committing the untouched "0"
// leaves the value as it is and shows nothing.
TEST_F(EditFloatTest, StartsAtZeroBetweenZeroAndOneAndCommitsTheUntouchedTextSilently) {
    EXPECT_EQ(field.text(), QStringLiteral("0"));
    EXPECT_EQ(field.Val(), 0.0);
    EXPECT_EQ(field.Min(), 0.0);
    EXPECT_EQ(field.Max(), 1.0);
    EXPECT_TRUE(field.CorrType());
    EXPECT_FALSE(field.CorrMsg());
    EXPECT_FALSE(field.ExpInp());
    EXPECT_TRUE(field.GFormat());
    field.SetCorrMsg(true);
    // GetModify commits the text in the field and returns whether the value changed, as the Commit
    // cases below rely on.
    EXPECT_FALSE(field.GetModify());
    EXPECT_EQ(field.text(), QStringLiteral("0"));
    EXPECT_TRUE(recorder.texts().empty());
}

struct CommitCase {
    const char* name;
    double min, max, before;
    bool corrType, corrMsg;
    QString typed;
    double val;
    QString shown;
    // This is what GetModify must return. Restoring cases expect false, because the value goes
    // back to the one held before.
    bool modified;
    Texts messages;
};

// Names the case in test output, instead of dumping its bytes into every test's name.
void PrintTo(const CommitCase& c, std::ostream* os) {
    *os << c.name;
}

class Commit : public EditFloatTest, public ::testing::WithParamInterface<CommitCase> {};

// setText only places the text. The commit happens in GetModify, so it is called first, and Val
// and text are read after it.
TEST_P(Commit, KeepsTheValueWithinItsLimitsAndTellsWhatItDid) {
    const CommitCase& c = GetParam();
    configure(c.min, c.max, c.before, c.corrType, c.corrMsg);
    field.setText(c.typed);
    EXPECT_EQ(field.GetModify(), c.modified);
    EXPECT_EQ(field.Val(), c.val);
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(recorder.texts(), c.messages);
}

// Bad text with CorrType on becomes the midpoint of the limits: (0+1000)/2 = 500, and (-10 + -5)/2
// = -7.5. "1e999" overflows, so it counts as bad text, not as above the max. A lone "." reads as
// 0. With CorrType off, the value goes back to 1 and the result is false.
const CommitCase commitCases[] = {
    // clang-format off
    // name, Min, Max, Val before, CorrType, CorrMsg, typed text, Val after, text after, result, messages
    {"InRange", 0, 1000, 1, true, true, "2.5", 2.5, "2.5", true, {}},
    {"Unchanged", 0, 1000, 1, true, true, "1", 1, "1", false, {}},
    {"Zero", 0, 1000, 1, true, true, "0", 0, "0", true, {}},
    {"AtMax", 0, 1000, 1, true, true, "1000", 1000, "1000", true, {}},
    {"SpacesAround", 0, 1000, 1, true, true, "  7 ", 7, "7", true, {}},
    {"DecimalMarkAlone", 0, 1000, 1, true, true, ".", 0, "0", true, {}},
    {"BelowMinCorrecting", 0, 1000, 1, true, true, "-5", 0, "0", true, {messages::belowMinCorrected}},
    {"BelowMinCorrectingSilently", 0, 1000, 1, true, false, "-5", 0, "0", true, {}},
    {"BelowMinRestoring", 0, 1000, 1, false, true, "-5", 1, "1", false, {messages::belowMinRestored}},
    {"AboveMaxCorrecting", 0, 1000, 1, true, true, "2000", 1000, "1000", true, {messages::aboveMaxCorrected}},
    {"AboveMaxRestoring", 0, 1000, 1, false, true, "2000", 1, "1", false, {messages::aboveMaxRestored}},
    {"AboveMaxRestoringSilently", 0, 1000, 1, false, false, "2000", 1, "1", false, {}},
    {"EmptyCorrectsToMidpoint", 0, 1000, 1, true, true, "", 500, "500", true, {messages::badTextCorrected}},
    {"EmptyInThresholdField", 0, 5000, 25, true, true, "", 2500, "2500", true, {messages::badTextCorrected}},
    {"NegativeMidpoint", -10, -5, -6, true, true, "x", -7.5, "-7.5", true, {messages::badTextCorrected}},
    {"BadTextCorrectingSilently", 0, 1000, 1, true, false, "1a", 500, "500", true, {}},
    {"BadTextRestoring", 0, 1000, 1, false, true, "abc", 1, "1", false, {messages::badTextRestored}},
    {"LoneMinus", -10, 10, 3, false, true, "-", 3, "3", false, {messages::badTextRestored}},
    {"Overflow", 0, 1000, 1, true, true, "1e999", 500, "500", true, {messages::badTextCorrected}},
    {"TwoMarks", 0, 1000, 1, false, true, "1.2.3", 1, "1", false, {messages::badTextRestored}},
    // clang-format on
};

// Each case's name becomes its test name, so names must be unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, Commit, ::testing::ValuesIn(commitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// max -1 lies below min 0, and min 11 lies above max 10. NaN is refused for either limit. Each of
// the four refusals is recorded even though CorrMsg is off, and the limits, the value and the text
// stay as they were.
TEST_F(EditFloatTest, RefusesLimitsThatWouldCrossEvenWithMessagesOff) {
    configure(0, 10, 4, true, false);
    field.SetMax(-1);
    field.SetMin(11);
    field.SetMax(std::numeric_limits<double>::quiet_NaN());
    field.SetMin(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(recorder.texts(), (Texts{messages::maxRefused, messages::minRefused,
                                       messages::maxRefused, messages::minRefused}));
    EXPECT_EQ(field.Min(), 0.0);
    EXPECT_EQ(field.Max(), 10.0);
    EXPECT_EQ(field.Val(), 4.0);
    EXPECT_EQ(field.text(), QStringLiteral("4"));
}

TEST_F(EditFloatTest, AcceptsEqualLimits) {
    configure(0, 10, 4, true, true);
    // Raising min to 10 moves the value from 4 up to 10 without a message. max 10 then equals min
    // and is still accepted.
    field.SetMin(10);
    field.SetMax(10);
    EXPECT_EQ(field.Min(), 10.0);
    EXPECT_EQ(field.Max(), 10.0);
    EXPECT_EQ(field.Val(), 10.0);
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(EditFloatTest, MovesTheValueSilentlyWhenALimitPassesIt) {
    configure(0, 10, 4, true, true);
    // The value 4 is pushed down to the new max of 3. Later, a min of -0.5 pulls the value -1 up
    // to it, and both moves update the text.
    field.SetMax(3);
    EXPECT_EQ(field.Val(), 3.0);
    EXPECT_EQ(field.text(), QStringLiteral("3"));
    field.SetMin(-2);
    field.SetVal(-1);
    field.SetMin(-0.5);
    EXPECT_EQ(field.Val(), -0.5);
    EXPECT_EQ(field.text(), QStringLiteral("-0.5"));
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(EditFloatTest, KeepsNanAndInfinityOutOfTheValue) {
    configure(-1, 1, 0.5, true, false);
    field.SetVal(std::numeric_limits<double>::quiet_NaN());
    // With CorrType on, NaN becomes the lower limit and infinity is clamped to the upper one.
    EXPECT_EQ(field.Val(), -1.0);
    field.SetVal(std::numeric_limits<double>::infinity());
    EXPECT_EQ(field.Val(), 1.0);
    field.SetCorrType(false);
    // With CorrType off, NaN leaves the previous value of 1 in place.
    field.SetVal(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(field.Val(), 1.0);
}

TEST_F(EditFloatTest, ReadsEitherMarkAndShowsTheLocalesOne) {
    for (const QChar mark : {QChar(u','), QChar(u'.')}) {
        const platform::ScopedDecimalSeparator locale(mark);
        for (const QString& typed : {QStringLiteral("1.5"), QStringLiteral("1,5")}) {
            // The value is reset to 0 before each typing, so every commit changes the value and
            // GetModify returns true.
            configure(0, 10, 0, true, true);
            field.setText(typed);
            EXPECT_TRUE(field.GetModify());
            EXPECT_EQ(field.Val(), 1.5);
            EXPECT_EQ(field.text(), QStringLiteral("1") + mark + QStringLiteral("5"));
        }
        field.SetVal(0.25);
        EXPECT_EQ(field.text(), QStringLiteral("0") + mark + QStringLiteral("25"));
        EXPECT_TRUE(recorder.texts().empty());
    }
}

TEST_F(EditFloatTest, ReplacesOnlyAMarkThatStandsWithinTheFirst3001Characters) {
    const platform::ScopedDecimalSeparator comma(u',');
    configure(0, 10, 5, false, true);
    // The '.' stands at index 3000, the 3001st character, so it is still read as the comma mark.
    // With one more zero it falls outside, the text is bad, and with CorrType off the value is
    // restored with its message.
    field.setText(QString(3000, u'0') + QStringLiteral(".5"));
    EXPECT_TRUE(field.GetModify());
    EXPECT_EQ(field.Val(), 0.5);
    field.setText(QString(3001, u'0') + QStringLiteral(".5"));
    EXPECT_FALSE(field.GetModify());
    EXPECT_EQ(recorder.texts(), Texts{messages::badTextRestored});
}

TEST_F(EditFloatTest, GFormatRoundsToSixDigitsAndTheGeneralFormatKeepsThemAll) {
    configure(0, 10, 0, true, false);
    // With GFormat on, six significant digits are shown, 1.23456789 becomes "1.23457", and Val
    // takes the shown number.
    field.SetVal(1.23456789);
    EXPECT_EQ(field.text(), QStringLiteral("1.23457"));
    EXPECT_EQ(field.Val(), 1.23457);

    // Turning GFormat off rewrites nothing until the next value is written.
    field.SetGFormat(false);
    EXPECT_EQ(field.text(), QStringLiteral("1.23457")) << "the format waits for the next write";
    field.SetVal(1.23456789);
    EXPECT_EQ(field.text(), QStringLiteral("1.23456789"));
    EXPECT_EQ(field.Val(), 1.23456789);
}

TEST_F(EditFloatTest, CommitWithGFormatStoresAllDigitsOnceAndTheShownOnesNext) {
    configure(0, 10, 0, true, false);
    // The first commit stores all the typed digits but shows six of them. The next GetModify
    // commits the shown "1.23457", which differs from the stored value, so it returns true and Val
    // becomes 1.23457. A third call finds nothing to change.
    field.setText(QStringLiteral("1.23456789"));
    EXPECT_TRUE(field.GetModify());
    EXPECT_EQ(field.Val(), 1.23456789);
    EXPECT_EQ(field.text(), QStringLiteral("1.23457"));
    EXPECT_TRUE(field.GetModify());
    EXPECT_EQ(field.Val(), 1.23457);
    EXPECT_FALSE(field.GetModify());
}

TEST_F(EditFloatTest, ShowsAValueAtALimitWithTheDigitsItNeedsToStayWithin) {
    configure(0, 0.1234567, 0, true, true);
    // The upper limit is shown in full, so that the text reads back within the limits.
    field.SetVal(0.1234567); // "%g" would show 0.123457, above the limit
    EXPECT_EQ(field.text(), QStringLiteral("0.1234567"));
    EXPECT_EQ(field.Val(), 0.1234567);
    EXPECT_FALSE(field.GetModify());

    field.SetGFormat(false);
    const double sum = 0.1 + 0.2; // fifteen digits show 0.3, below the limit
    // Max is raised before min, because a min of 0.3 would cross the old max of 0.1234567. The
    // value then moves up to that min, and seventeen digits are shown.
    field.SetMax(1);
    field.SetMin(sum);
    EXPECT_EQ(field.text(), QStringLiteral("0.30000000000000004"));
    EXPECT_FALSE(field.GetModify());
    EXPECT_EQ(field.Val(), sum);
    EXPECT_TRUE(recorder.texts().empty());
}

TEST_F(EditFloatTest, ShowsLargeAndSmallValuesInExponentForm) {
    configure(0, 1e30, 0, true, false);
    // Both formats give the exponent with a sign and at least two digits, as in "2e+20" and
    // "1.5e-07".
    field.SetVal(2e20);
    EXPECT_EQ(field.text(), QStringLiteral("2e+20"));
    field.SetGFormat(false);
    field.SetVal(1.5e-7);
    EXPECT_EQ(field.text(), QStringLiteral("1.5e-07"));
    EXPECT_EQ(field.Val(), 1.5e-7);
}

TEST_F(EditFloatTest, ShowsACommittedValueWholeBeyondTheTypingLimit) {
    configure(0, 1000, 1, true, false);
    // The length limit applies to typing only. ".125" fits within four characters, but the
    // committed value is shown as the five-character "0.125".
    field.setMaxLength(4);
    field.setText(QStringLiteral(".125"));
    field.GetModify();
    EXPECT_EQ(field.text(), QStringLiteral("0.125"));
    // The shown text reads back as 0.125, so committing it again changes nothing.
    EXPECT_FALSE(field.GetModify());
    EXPECT_EQ(field.Val(), 0.125);
}

} // namespace
