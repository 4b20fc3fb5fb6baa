/*
 * Reads command-line arguments. ArgumentList walks them one at a time, splitting "--name=value" so
 * that value() can return either the attached text or the next argument. The parsers below check a
 * text's whole form before converting it, and each option parser throws a UsageError whose Russian
 * message names the option, quotes the text and states what is allowed. workThreads is the one
 * caller here that turns such an error into a fallback instead of letting it through.
 */
#include "command_arguments.h"

#include "model/ordered_pieces.h"
#include "model/setup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace arguments {
namespace {

// The largest value of a 64-bit unsigned integer, 2^64 − 1.
constexpr std::uint64_t kLargestPosition = 18446744073709551615u;

// Whether a whole text is a decimal number: an optional sign, digits with an optional full
// stop among or after them (at least one digit), and an optional exponent of "e" or "E", an
// optional sign and digits. Nothing before or after it.
bool isDecimalNumber(std::string_view text) {
    // Accepts "5.", ".5", "-1e+3" and "2E7". It rejects ".", "1e", "+", " 1" and anything with
    // text after the number. The unsigned char cast keeps isdigit defined for bytes of 0x80 and
    // above.
    std::size_t pos = 0;
    const auto skipSign = [&] {
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
    };
    const auto skipDigits = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
            ++pos;
        return pos - start;
    };
    skipSign();
    std::size_t digits = skipDigits();
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        digits += skipDigits();
    }
    if (digits == 0)
        return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        skipSign();
        if (skipDigits() == 0)
            return false;
    }
    return pos == text.size();
}

} // namespace

// Only arguments starting with "--" are split, at the first "=". "--a=b=c" gives the value "b=c",
// and "--a=" attaches an empty value, so isFlag is false for it. The reset clears the previous
// argument's value.
bool ArgumentList::next() {
    if (m_next >= m_args.size())
        return false;
    m_current = m_next++;
    m_name = m_args[m_current];
    m_attached.reset();
    if (m_name.starts_with("--"))
        if (const auto eq = m_name.find('='); eq != std::string_view::npos) {
            m_attached = m_name.substr(eq + 1);
            m_name = m_name.substr(0, eq);
        }
    return true;
}

// Advancing m_next means the following next() skips the value it took. A value that begins with
// "--" is taken as it stands.
std::string_view ArgumentList::value() {
    if (m_attached)
        return *m_attached;
    if (m_next >= m_args.size())
        throw UsageError{std::string(m_name) + ": не указано значение"};
    return m_args[m_next++];
}

// When no separator is left, end is npos and substr takes the rest of the text. An empty text
// therefore yields one empty field.
std::vector<std::string_view> splitFields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

// The form check keeps out "nan", "inf" and hexadecimal texts that strtod alone would accept. An
// overflow sets ERANGE with an infinite result and is rejected; an underflow sets ERANGE with a
// tiny or zero result and is kept. Adding 0.0 turns −0.0 into +0.0.
std::optional<double> parseNumber(std::string_view text) {
    if (!isDecimalNumber(text))
        return std::nullopt;
    // The programs never set a locale for this, so strtod reads the C notation with its full stop.
    const std::string terminated(text);
    errno = 0;
    const double value = std::strtod(terminated.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value + 0.0;
}

// The digit check rejects signs and spaces before from_chars runs. A number too large for 64 bits
// makes from_chars fail, and leading zeros are accepted, so "007" gives 7.
std::optional<std::uint64_t> parseWhole(std::string_view text, std::uint64_t limit) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > limit)
        return std::nullopt;
    return value;
}

// %g prints the limits compactly in the message, for example 0.001 or 1e+06.
double numberInRange(std::string_view option, std::string_view text, double low, double high) {
    const auto value = parseNumber(text);
    if (!value || *value < low || *value > high) {
        char range[64];
        std::snprintf(range, sizeof range, "%g до %g", low, high);
        throw UsageError{std::string(option) + ": недопустимое значение " + quotedArgument(text) +
                         "; допускается число от " + range};
    }
    return *value;
}

// high is passed to parseWhole as its limit, so values above it fail there; low is checked
// afterwards.
std::uint64_t wholeInRange(std::string_view option, std::string_view text, std::uint64_t low,
                           std::uint64_t high, LineEscapes lineEscapes) {
    const auto value = parseWhole(text, high);
    if (!value || *value < low)
        throw UsageError{std::string(option) + ": недопустимое значение " +
                         quotedArgument(text, lineEscapes) + "; допускается целое число от " +
                         std::to_string(low) + " до " + std::to_string(high)};
    return *value;
}

// The narrowing cast applies to a value already bounded by kLargestSeed.
std::uint32_t seedValue(std::string_view option, std::string_view text, LineEscapes lineEscapes) {
    return static_cast<std::uint32_t>(
        wholeInRange(option, text, 0, detector::kLargestSeed, lineEscapes));
}

namespace {

// The UTF-16 units of a UTF-8 text: one for each character, two for one beyond the first plane.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

std::string nameValue(std::string_view option, std::string_view text) {
    // Bytes of 0x80 and above pass, so UTF-8 letters are allowed, while tab, newline and DEL are
    // refused.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control)
        throw UsageError{std::string(option) + ": недопустимое значение " +
                         quotedArgument(text, LineEscapes::Coded) +
                         "; допускается одна строка текста"};
    if (utf16Length(text) > static_cast<std::size_t>(detector::kLongestName))
        throw UsageError{std::string(option) + ": недопустимое значение " +
                         quotedArgument(text, LineEscapes::Coded) + "; допускается не более " +
                         std::to_string(detector::kLongestName) + " символов"};
    return std::string(text);
}

// Every 64-bit value is accepted, from 0 up.
std::uint64_t positionValue(std::string_view option, std::string_view text) {
    return wholeInRange(option, text, 0, kLargestPosition);
}

unsigned threadsValue(std::string_view option, std::string_view text, LineEscapes lineEscapes) {
    return static_cast<unsigned>(wholeInRange(option, text, 1, detector::kMaxThreads, lineEscapes));
}

// A variable that is set but empty reaches threadsValue, where parseWhole rejects it and a
// UsageError is thrown.
std::optional<unsigned> threadsFromEnvironment(LineEscapes lineEscapes) {
    const char* text = std::getenv("DETECTOR_THREADS");
    if (!text)
        return std::nullopt;
    return threadsValue("DETECTOR_THREADS", text, lineEscapes);
}

// Any UsageError from a bad DETECTOR_THREADS falls back to hardwareThreads, so this function never
// throws one.
unsigned workThreads() {
    try {
        return threadsFromEnvironment().value_or(detector::hardwareThreads());
    } catch (const UsageError&) {
        return detector::hardwareThreads();
    }
}

} // namespace arguments
