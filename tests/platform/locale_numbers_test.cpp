// The user's decimal separator.
#include "platform/locale_numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(DecimalSeparator, IsTheLocalesUnlessFixedAndComesBackAfterwards) {
    // The tests run in the C locale, whose mark is the full stop.
    EXPECT_EQ(platform::decimalSeparator(), u'.');
    {
        const platform::ScopedDecimalSeparator comma(u',');
        EXPECT_EQ(platform::decimalSeparator(), u',');
        {
            const platform::ScopedDecimalSeparator stop(u'.');
            EXPECT_EQ(platform::decimalSeparator(), u'.');
        }
        EXPECT_EQ(platform::decimalSeparator(), u',');
    }
    EXPECT_EQ(platform::decimalSeparator(), u'.');
}

} // namespace
