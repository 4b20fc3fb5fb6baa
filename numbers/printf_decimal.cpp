#include "printf_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace numbers {
namespace {

// A positive decimal d.ddd × 10^exponent, its significant digits written out.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

std::string scientificForm(const Decimal& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1)
        text.append(1, '.').append(d.digits, 1);
    const int magnitude = std::abs(d.exponent);
    text.append(d.exponent < 0 ? "e-" : "e+");
    if (magnitude < 10)
        text.append(1, '0');
    return text.append(std::to_string(magnitude));
}

// The shortest digits in fixed notation. Where they end before the units, as many digits are
// written out in any case, and of those the value's own (a double that large is an integer) are
// the nearest: "36028797018963968", not "36028797018963970".
std::string fixedForm(const Decimal& d, double magnitude) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= count - 1)
        return printfText(magnitude, 'f', 0);
    if (d.exponent >= 0) {
        const auto whole = static_cast<std::size_t>(d.exponent + 1);
        return d.digits.substr(0, whole).append(1, '.').append(d.digits, whole);
    }
    return std::string("0.")
        .append(static_cast<std::size_t>(-d.exponent - 1), '0')
        .append(d.digits);
}

double readBack(const Decimal& d) {
    return std::strtod(scientificForm(d).c_str(), nullptr);
}

// printf's "%.*e" of a positive value taken apart: "1.25e-07" is digits 125, exponent -7.
Decimal nearestDecimal(double magnitude, int digitCount) {
    const std::string text = printfText(magnitude, 'e', digitCount - 1);
    const std::size_t e = text.find('e');
    Decimal d;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    d.exponent = std::atoi(text.c_str() + e + 1);
    return d;
}

// The decimal of as many digits one unit in the last place up or down.
Decimal neighbour(Decimal d, bool up) {
    const std::size_t count = d.digits.size();
    if (up) {
        std::size_t i = count;
        while (i > 0 && d.digits[i - 1] == '9')
            d.digits[--i] = '0';
        if (i == 0) { // 9.99 → 10.0: one more power of ten, as many digits
            d.digits.assign(count, '0');
            d.digits[0] = '1';
            ++d.exponent;
        } else {
            ++d.digits[i - 1];
        }
        return d;
    }
    std::size_t i = count;
    while (i > 0 && d.digits[i - 1] == '0')
        d.digits[--i] = '9';
    --d.digits[i - 1];        // a leading digit is never 0, so i > 0 here
    if (d.digits[0] == '0') { // 1.00 → 0.999: one power of ten less, as many digits
        d.digits = std::string(count, '9');
        --d.exponent;
    }
    return d;
}

// The shortest decimal that reads back as the positive finite value, and of those the nearest.
// printf gives the nearest decimal of each length; when it does not read back, the one other
// candidate of that length is its neighbour on the value's other side: the values that read back
// as a double reach further above it than below at a power of two.
Decimal shortestDecimal(double magnitude) {
    for (int count = 1;; ++count) {
        const Decimal nearest = nearestDecimal(magnitude, count);
        const double back = readBack(nearest);
        if (back == magnitude)
            return nearest;
        const Decimal other = neighbour(nearest, back < magnitude);
        if (readBack(other) == magnitude)
            return other;
    }
}

} // namespace

std::string printfShortestText(double value, bool scientific) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isinf(value))
        return text.append("inf");
    if (value == 0.0)
        return text.append(scientific ? "0e+00" : "0");
    const Decimal d = shortestDecimal(std::fabs(value));
    const std::string inScientific = scientificForm(d);
    const std::string inFixed = scientific ? std::string() : fixedForm(d, std::fabs(value));
    const bool fixedIsShorter = !scientific && inFixed.size() <= inScientific.size();
    return text.append(fixedIsShorter ? inFixed : inScientific);
}

std::string printfText(double value, char conversion, int precision) {
    const char format[] = {'%', '.', '*', conversion, '\0'};
    const int length = std::snprintf(nullptr, 0, format, precision, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.pop_back();
    return text;
}

} // namespace numbers
