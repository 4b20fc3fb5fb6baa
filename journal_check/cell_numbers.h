// Numbers in a journal's cells as the journal and spreadsheets write them: a decimal comma or full
// stop, spaces between digit groups, an exponent (6,54419386E+002); read as a double, as a whole
// number, or as the very digits written, which say how precisely the cell gives its number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace journal {

// A decimal number as digits: ±digits × 10^lastPlace.
struct Digits {
    bool negative = false;
    std::string digits; // without leading zeros; empty for zero
    int lastPlace = 0; // the power of ten of the last digit: -2 for 594,10, 0 for 1000, 2 for 6E+02
};

// A cell as a number.
std::optional<double> cellNumber(std::string_view cell);

// A cell as a whole number no larger than limit: "7", "+7", "7,0", "1 000", "7E+00". A cell
// written to fewer digits than the units (9,22337203685478E+018) is rounded, not whole.
std::optional<std::uint64_t> cellWhole(std::string_view cell, std::uint64_t limit);

// The digits a cell is written with, trailing zeros and all; nothing when it is no number.
std::optional<Digits> cellDigits(std::string_view cell);

// Every digit of the value.
Digits exactDigits(double value);
Digits exactDigits(std::uint64_t value);

// The digits rounded to the place, half to even as the displays round; zeros added when the
// place lies below the last digit.
Digits roundedTo(const Digits& number, int place);

// Whether the two are the same number, however many trailing zeros either carries.
bool sameNumber(const Digits& a, const Digits& b);

// The place of the last digit that is not a zero after the decimal point, or 0 when there is
// none there: 594,10 ends at -1, 600,00 and 1000 at 0.
int lastFractionPlace(const Digits& number);

// The number with the decimal comma, to its last place: "654,42", "1000", "600" for 6E+02.
std::string decimalText(const Digits& number);

} // namespace journal
