/*
 * Checks two text helpers. DoubleToText writes a double with a decimal comma, in fixed digits for
 * most precisions and in exponent form for others. rowsText puts a row count before the Russian
 * word for rows, in the form that the count's last digits call for.
 */
#include "main_window/Comfun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(DoubleToText, FormatsWithADecimalComma) {
    struct Case {
        int precision;
        double value;
        const char* text;
    };
    // Precisions 0 to 7 give fixed digits, while 8 and -1 switch to exponent form with six
    // decimals. The value -2.25 is exact in binary, so its tie rounds to -2,2.
    const Case cases[] = {
        {2, 99.876, "99,88"},
        {2, 0.0, "0,00"},
        {0, 1234.56, "1235"},
        {3, 0.5, "0,500"},
        {7, 1.0 / 3.0, "0,3333333"},
        {1, -2.25, "-2,2"},
        {2, 97.918037704833722, "97,92"},
        {2, 7.3e11, "730000000000,00"},
        {8, 123.456, "1,234560e+02"},
        {-1, 0.000123, "1,230000e-04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoubleToText(c.precision, c.value).toStdString(), c.text)
            << c.precision << " " << c.value;
}

TEST(DoubleToText, LongestValuesAreWrittenWhole) {
    const QString text = DoubleToText(7, 1e300);
    // 1e300 has 301 integer digits; with the comma and 7 decimals that makes 309 characters, so
    // fixed form is kept even here. The leading digits are the exact value of the nearest double,
    // not a one followed by zeros.
    EXPECT_EQ(text.size(), 301 + 8);
    EXPECT_TRUE(text.startsWith(u"1000000000000000052504760255204420248704468581108159154915854"));
    EXPECT_TRUE(text.endsWith(u",0000000"));
}

TEST(RowsText, TakesTheRussianFormOfItsNumber) {
    // A last digit of 1 takes строку, and 2 to 4 take строки, except when the last two digits are
    // 11 to 14. Everything else, including 0, takes строк: 101 gives строку, 111 gives строк, 1004
    // gives строки.
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "1 строку"},      {2, "2 строки"},       {4, "4 строки"},    {5, "5 строк"},
        {11, "11 строк"},     {12, "12 строк"},      {14, "14 строк"},   {20, "20 строк"},
        {21, "21 строку"},    {22, "22 строки"},     {111, "111 строк"}, {101, "101 строку"},
        {2000, "2000 строк"}, {1004, "1004 строки"}, {0, "0 строк"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(rowsText(count), QString::fromUtf8(text)) << count;
}

} // namespace
