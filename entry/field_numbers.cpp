#include "field_numbers.h"

#include "numbers/number_text.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace entry {
namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Walks a text that must follow the number grammar and writes it out in the C notation
// (full stop, no spaces) that strtod reads; gives nothing when the text does not follow it.
class NumberScanner {
public:
    NumberScanner(std::u16string_view text, char16_t separator)
        : m_text(text), m_separator(separator) {}

    std::optional<std::string> scan() {
        skipSpaces();
        copySign();
        const std::size_t integerDigits = copyDigits();
        bool hasSeparator = false;
        std::size_t fractionDigits = 0;
        if (at(m_separator)) {
            ++m_pos;
            hasSeparator = true;
            m_out += '.';
            fractionDigits = copyDigits();
        }
        if (integerDigits + fractionDigits == 0) {
            if (!hasSeparator)
                return std::nullopt;
            m_out += '0'; // strtod wants a digit; "." and "-." stand for zero
        }
        if (at(u'e') || at(u'E')) {
            ++m_pos;
            m_out += 'e';
            copySign();
            if (copyDigits() == 0)
                return std::nullopt;
        }
        skipSpaces();
        if (m_pos != m_text.size())
            return std::nullopt;
        return m_out;
    }

private:
    bool at(char16_t c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

    void skipSpaces() {
        while (at(u' '))
            ++m_pos;
    }

    void copySign() {
        if (at(u'+') || at(u'-'))
            m_out += char(m_text[m_pos++]);
    }

    std::size_t copyDigits() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos]))
            m_out += char(m_text[m_pos++]);
        return m_pos - start;
    }

    std::u16string_view m_text;
    char16_t m_separator;
    std::size_t m_pos = 0;
    std::string m_out;
};

// strtod in the C locale, whatever locale the program runs in.
std::optional<double> readCNumber(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    errno = 0;
    const double value = strtod_l(text.c_str(), nullptr, cLocale);
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value + 0.0; // no negative zero: the field would show "-0"
}

std::u16string withSeparatorFor(std::string text, char16_t separator) {
    std::u16string wide = widened(text);
    std::replace(wide.begin(), wide.end(), u'.', separator);
    return wide;
}

} // namespace

std::optional<double> readNumber(std::u16string_view text, char16_t separator) {
    const std::optional<std::string> cText = NumberScanner(text, separator).scan();
    if (!cText)
        return std::nullopt;
    return readCNumber(*cText);
}

// A field never shows "-0": a negative zero is written as zero.
std::u16string printG(double value) {
    return widened(numbers::significantText(value + 0.0, 6));
}

std::u16string numberToText(double value, char16_t separator) {
    return withSeparatorFor(numbers::significantText(value + 0.0, 15), separator);
}

std::u16string numberToExactText(double value, char16_t separator) {
    return withSeparatorFor(numbers::exactText(value + 0.0), separator);
}

std::u16string widened(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace entry
