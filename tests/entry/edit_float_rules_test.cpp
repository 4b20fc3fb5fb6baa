// The entry field's rules alone, as the browser's page calls them: commits with their
// corrections and the keystroke filter.
#include "entry/edit_float_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using editfloat::Correction;

struct CommitCase {
    const char16_t* text;
    double previous;
    bool corrType;
    double value;
    std::vector<Correction> corrections;
    const char16_t* shown;
};

TEST(EditFloatRules, CommitKeepsTheValueWithinTheLimits) {
    // The limits are 0 and 1000. Each case overrides only corrType, and the separator given to
    // commit is ',', so shown texts use the comma while either mark is read.
    const editfloat::Settings gain{0.0, 1000.0, true, true};
    const CommitCase cases[] = {
        {u"2.5", 1.0, true, 2.5, {}, u"2,5"},
        {u"2,5", 1.0, true, 2.5, {}, u"2,5"},
        {u"-1", 1.0, true, 0.0, {Correction::BelowMinCorrected}, u"0"},
        {u"-1", 1.0, false, 1.0, {Correction::BelowMinRestored}, u"1"},
        {u"1e9", 1.0, true, 1000.0, {Correction::AboveMaxCorrected}, u"1000"},
        {u"", 7.0, true, 500.0, {Correction::BadTextCorrected}, u"500"},
        {u"abc", 7.0, false, 7.0, {Correction::BadTextRestored}, u"7"},
        {u"1.23456789", 1.0, true, 1.23456789, {}, u"1,23457"},
    };
    for (const CommitCase& c : cases) {
        editfloat::Settings settings = gain;
        settings.corrType = c.corrType;
        const editfloat::Commit result = editfloat::commit(c.text, c.previous, settings, u',');
        const std::u16string text(c.text);
        EXPECT_EQ(result.value, c.value) << text.size();
        EXPECT_EQ(result.corrections, c.corrections) << text.size();
        EXPECT_EQ(result.shown, c.shown) << c.value;
        // In every case, modified is true exactly when the committed value differs from the
        // previous one.
        EXPECT_EQ(result.modified, c.value != c.previous) << c.value;
    }
}

TEST(EditFloatRules, AValueNextToALimitIsShownSoThatItReadsBackWithin) {
    // Six digits would round the upper limit up to 1,23457, beyond itself.
    const editfloat::Settings settings{0.0, 1.2345651, true, true};
    // The limit itself needs all its digits, while 1.2 is far enough from it to take the short
    // form.
    EXPECT_EQ(editfloat::textOf(1.2345651, settings, u','), u"1,2345651");
    EXPECT_EQ(editfloat::textOf(1.2, settings, u','), u"1,2");
}

TEST(EditFloatRules, AValueSetFromOutsideIsTheNumberItsTextShows) {
    const editfloat::Settings gain{0.0, 1000.0, true, true};
    // The value 1.23456789 becomes the 1.23457 its six digits show. This is not a correction, so
    // the list stays empty.
    const editfloat::Commit set = editfloat::setValue(1.23456789, 1.0, gain, u',');
    EXPECT_EQ(set.shown, u"1,23457");
    EXPECT_EQ(set.value, 1.23457);
    EXPECT_TRUE(set.corrections.empty());
    // A value from outside above the max is corrected to 1000, in the same way as typed text.
    const editfloat::Commit above = editfloat::setValue(2000.0, 1.0, gain, u',');
    EXPECT_EQ(above.value, 1000.0);
    EXPECT_EQ(above.corrections, std::vector<Correction>{Correction::AboveMaxCorrected});
}

TEST(EditFloatRules, TheFilterLetsThroughWhatANumberMayHold) {
    const struct {
        char16_t key;
        const char16_t* text;
        std::size_t caret;
        bool selection;
        double min;
        bool exponent;
        bool admitted;
    } cases[] = {
        {u'7', u"12", 2, false, 0.0, false, true},
        {u',', u"12", 2, false, 0.0, false, true},
        {u'.', u"1,2", 3, false, 0.0, false, false}, // one decimal mark
        {u'-', u"12", 0, false, 0.0, false, false},  // no sign above a limit of zero
        {u'-', u"12", 0, false, -5.0, false, true},
        {u'-', u"12", 1, false, -5.0, false, false}, // the sign stands first
        {u'-', u"-12", 0, false, -5.0, false, false},
        {u'-', u"-12", 0, true, -5.0, false, true}, // over a selection that holds it
        {u'3', u"-12", 0, false, -5.0, false, false}, // nothing in front of the sign
        {u'e', u"12", 2, false, 0.0, false, false},
        {u'e', u"12", 2, false, 0.0, true, true},
        {u'x', u"12", 2, false, 0.0, true, false},
        {editfloat::kBackspace, u"12", 2, false, 0.0, false, true},
    };
    for (const auto& c : cases) {
        // The fields are the text, the caret, whether a selection exists, the lower limit, whether
        // exponents are allowed, and the field's mark ','.
        const editfloat::Typing typing{c.text, c.caret, c.selection, c.min, c.exponent, u','};
        EXPECT_EQ(editfloat::admitsKey(c.key, typing), c.admitted)
            << char(c.key) << " after " << std::u16string(c.text).size() << " units";
    }
}

TEST(EditFloatRules, EachCorrectionHasItsMessage) {
    // This pins the exact text of one message.
    EXPECT_EQ(editfloat::messageOf(Correction::AboveMaxCorrected),
              "Введённое значение параметра больше максимально-допустимого.\n"
              " Произведена коррекция.");
    // The two bad-text outcomes must not share a message.
    EXPECT_NE(editfloat::messageOf(Correction::BadTextCorrected),
              editfloat::messageOf(Correction::BadTextRestored));
}

} // namespace
