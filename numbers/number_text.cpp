#include "number_text.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace numbers {
namespace {

// to_chars writes as printf does in the C locale, whatever the user's locale is; the buffer
// holds the longest fixed-point double (309 digits) with any number of decimals shown here.
template <typename... Format> std::string charsText(double value, Format... format) {
    std::array<char, 400> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, format...);
    return std::string(text.data(), result.ec == std::errc() ? result.ptr : text.data());
}

} // namespace

std::string exactText(double value) {
    return charsText(value);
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

} // namespace numbers
