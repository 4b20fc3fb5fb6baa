#include "number_text.h"

#include "printf_decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace numbers {

// to_chars writes as printf does in the C locale, whatever the user's locale is. Where the
// standard library's to_chars takes integers only, the same bytes come from printf and strtod.
#ifdef __cpp_lib_to_chars

namespace {

// The buffer holds the longest fixed-point double (309 digits) with any number of decimals
// shown here, and every digit of a double in scientific notation (767).
template <typename... Format> std::string charsText(double value, Format... format) {
    std::array<char, 800> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format...);
    return std::string(text.data(), result.ec == std::errc() ? result.ptr : text.data());
}

} // namespace

std::string exactText(double value) {
    return charsText(value);
}

std::string exactScientificText(double value) {
    return charsText(value, std::chars_format::scientific);
}

std::string significantText(double value, int digits) {
    return charsText(value, std::chars_format::general, digits);
}

std::string fixedText(double value, int decimals) {
    return charsText(value, std::chars_format::fixed, decimals);
}

std::string scientificText(double value, int decimals) {
    return charsText(value, std::chars_format::scientific, decimals);
}

#else

std::string exactText(double value) {
    return printfShortestText(value);
}

std::string exactScientificText(double value) {
    return printfShortestText(value, true);
}

std::string significantText(double value, int digits) {
    return printfText(value, 'g', digits);
}

std::string fixedText(double value, int decimals) {
    return printfText(value, 'f', decimals);
}

std::string scientificText(double value, int decimals) {
    return printfText(value, 'e', decimals);
}

#endif

std::string withDecimalComma(std::string text) {
    if (const auto point = text.find('.'); point != std::string::npos)
        text[point] = ',';
    return text;
}

std::string readingText(double recorder) {
    return withDecimalComma(fixedText(recorder, kReadingDecimals));
}

double displayedReading(double recorder) {
    return std::strtod(fixedText(recorder, kReadingDecimals).c_str(), nullptr);
}

std::string probabilityText(double value, int digits) {
    return withDecimalComma(significantText(value + 0.0, digits)); // never "-0"
}

std::string plainProbabilityText(double value, int digits) {
    // The digits are those of %g; written in fixed form down to the last of them, trailing
    // zeros dropped as %g drops them.
    const double rounded = std::strtod(significantText(value + 0.0, digits).c_str(), nullptr);
    if (rounded == 0.0)
        return "0";
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    std::string text = fixedText(rounded, std::max(0, digits - 1 - exponent));
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return withDecimalComma(text);
}

} // namespace numbers
