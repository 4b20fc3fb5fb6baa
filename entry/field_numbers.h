// How the numeric entry field reads a number from its text and writes a value back, in the
// UTF-16 units that a text field holds, with a given decimal separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace entry {

// Reads a number written as: spaces, an optional sign, digits, optionally the separator and
// digits, optionally "e" or "E" with an optional sign and digits, spaces. At least one digit
// or the separator must stand before the exponent, so "." alone reads as 0. Anything else,
// and a number beyond the range of a double, gives no value. A number too small for a double
// reads as the nearest one it can hold (zero at the end). A negative zero reads as zero.
std::optional<double> readNumber(std::u16string_view text, char16_t separator);

// The value as printf's "%g" writes it in the C locale: six significant digits, trailing
// zeros dropped, a full stop as decimal point.
std::u16string printG(double value);

// The value with up to 15 significant digits and the given separator, in exponent form
// ("1.5e+20") when its decimal exponent is below -4 or 15 and above.
std::u16string numberToText(double value, char16_t separator);

// The shortest text with the given separator that reads back as exactly this value.
std::u16string numberToExactText(double value, char16_t separator);

// A text of ASCII characters, such as the functions above write, as UTF-16.
std::u16string widened(std::string_view ascii);

} // namespace entry
