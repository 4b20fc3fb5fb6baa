/*
 * Reads a journal cell as a number in three ways: as a double, as a whole number within a limit,
 * or as the exact digits written, held in Digits. Every reader first passes the cell through
 * numberText, so "1 000,5" reaches the parsers as "1000.5". cellDigits takes only text that
 * arguments::parseNumber accepts, then splits it by hand into sign, digits and the place of the
 * last digit. roundedTo, sameNumber, lastFractionPlace and decimalText then work on Digits alone,
 * and both exactDigits overloads print their value and read the text back through cellDigits.
 */
#include "cell_numbers.h"

#include "arguments/command_arguments.h"
#include "journal_csv.h"
#include "numbers/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

namespace journal {
namespace {

// A place so far from the units is in no cell of a journal; a limit keeps the zeros that
// rounding adds to a number few.
constexpr int kFarthestExponent = 400;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The cell with its spaces between digit groups taken out and a full stop for its comma.
std::string numberText(std::string_view cell) {
    // squeezedSpaces leaves single spaces with none at either end, and the loop drops a space only
    // when a digit stands on both sides: "1 000" becomes "1000" but "1 a" keeps its space.
    const std::string squeezed = squeezedSpaces(cell);
    std::string text;
    // The first and last characters are kept before their neighbours are read, so squeezed[i - 1]
    // and squeezed[i + 1] stay in range.
    for (std::size_t i = 0; i < squeezed.size(); ++i)
        if (squeezed[i] != ' ' || i == 0 || i + 1 == squeezed.size() || !isDigit(squeezed[i - 1]) ||
            !isDigit(squeezed[i + 1]))
            text += squeezed[i] == ',' ? '.' : squeezed[i];
    return text;
}

// Moves trailing zeros into lastPlace, so "5940" at place -2 becomes "594" at -1. Any zero becomes
// Digits{}, so its sign and place no longer matter when two numbers are compared.
Digits normalized(Digits number) {
    const std::size_t first = number.digits.find_first_not_of('0');
    // find_first_not_of gives npos for all zeros; the min then erases every digit.
    number.digits.erase(0, std::min(first, number.digits.size()));
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
        ++number.lastPlace;
    }
    if (number.digits.empty())
        number = Digits{};
    return number;
}

// Adds one unit in the last place.
void increment(std::string& digits) {
    // Carries from the right, so "199" becomes "200". Only a run of nines reaches the insert: "99"
    // becomes "100", and an empty string becomes "1".
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

std::optional<double> cellNumber(std::string_view cell) {
    return arguments::parseNumber(numberText(cell));
}

std::optional<std::uint64_t> cellWhole(std::string_view cell, std::uint64_t limit) {
    const std::optional<Digits> number = cellDigits(cell);
    // A positive lastPlace such as 2 for "6E+02" means the units were never written, so the cell
    // counts as rounded, not whole.
    if (!number || number->lastPlace > 0)
        return std::nullopt;
    // "7,0" (digits "70", place -1) rounds to "7" at place 0 and matches; "7,5" rounds to "8",
    // does not match, and gives nothing.
    const Digits units = roundedTo(*number, 0);
    if (!sameNumber(units, *number) || (units.negative && !units.digits.empty()))
        return std::nullopt;
    // Empty digits stand for zero, which is passed as "0".
    return arguments::parseWhole(units.digits.empty() ? "0" : units.digits, limit);
}

std::optional<Digits> cellDigits(std::string_view cell) {
    const std::string text = numberText(cell);
    // Only text that parseNumber accepts goes on to be split by hand below.
    if (!arguments::parseNumber(text))
        return std::nullopt;
    Digits number;
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-')
        number.negative = text[at++] == '-';
    int decimals = 0;
    // Digits after the full stop are counted in decimals: "594.10" gives digits "59410" and
    // decimals 2.
    for (bool fraction = false; at < text.size() && (isDigit(text[at]) || text[at] == '.'); ++at)
        if (text[at] == '.')
            fraction = true;
        else {
            number.digits += text[at];
            decimals += fraction;
        }
    long exponent = 0;
    if (at < text.size()) {
        const char* end = text.data() + text.size();
        // Skips the "e" and a plus sign, since std::from_chars takes no leading "+" for an
        // integer.
        const char* start = text.data() + at + 1 + (text[at + 1] == '+');
        // The exponent must use up the rest of the text, and its size is capped so that roundedTo
        // pads with no more zeros than the limit allows.
        if (std::from_chars(start, end, exponent).ptr != end ||
            std::abs(exponent) > kFarthestExponent)
            return std::nullopt;
    }
    // "6.54419386E+002" gives 8 decimals and exponent 2, so lastPlace is -6.
    number.lastPlace = static_cast<int>(exponent) - decimals;
    // Only leading zeros go; trailing ones stay, because they show how precisely the cell was
    // written.
    const std::size_t first = number.digits.find_first_not_of('0');
    number.digits.erase(0, std::min(first, number.digits.size()));
    // A written "-0" comes out as plain zero.
    if (number.digits.empty())
        number.negative = false;
    return number;
}

Digits exactDigits(double value) {
    // 767 significant digits hold every double exactly.
    return *cellDigits(numbers::scientificText(value, 766));
}

Digits exactDigits(std::uint64_t value) {
    // std::to_string writes only digits, so the result always has lastPlace 0.
    return *cellDigits(std::to_string(value));
}

Digits roundedTo(const Digits& number, int place) {
    Digits rounded = number;
    // Rounding to a lower place only pads: "594,1" (place -1) at place -3 becomes "59410".
    if (place <= number.lastPlace) {
        rounded.digits.append(static_cast<std::size_t>(number.lastPlace - place), '0');
        rounded.lastPlace = place;
        return rounded;
    }
    const auto dropped = static_cast<std::size_t>(place - number.lastPlace);
    // When more digits are dropped than exist, nothing is kept, and the number rounds to zero or
    // to one unit of the place.
    const std::size_t kept = number.digits.size() > dropped ? number.digits.size() - dropped : 0;
    rounded.digits.resize(kept);
    rounded.lastPlace = place;
    // The digit just below the place, and whether any below it is not a zero.
    const std::size_t below = number.digits.size() - dropped; // wraps when no digit stands there
    const char next = below < number.digits.size() ? number.digits[below] : '0';
    const bool rest = below < number.digits.size() &&
                      number.digits.find_first_not_of('0', below + 1) != std::string::npos;
    // A tie goes to the even digit: "2,5" rounded to place 0 stays "2", while "3,5" becomes "4".
    // "0,5" keeps no digit, so odd is false and it rounds to zero; "0,6" has next '6' and becomes
    // "1".
    const bool odd = kept > 0 && (rounded.digits.back() - '0') % 2 == 1;
    if (next > '5' || (next == '5' && (rest || odd)))
        increment(rounded.digits);
    // Dropping leading zeros again handles results such as "0" kept from "0,4" at place 0.
    const std::size_t first = rounded.digits.find_first_not_of('0');
    rounded.digits.erase(0, std::min(first, rounded.digits.size()));
    if (rounded.digits.empty())
        rounded.negative = false;
    return rounded;
}

bool sameNumber(const Digits& a, const Digits& b) {
    // Comparing normalized forms makes "7,0" and "7" equal, and a negative zero equal to zero.
    const Digits x = normalized(a);
    const Digits y = normalized(b);
    return x.negative == y.negative && x.digits == y.digits && x.lastPlace == y.lastPlace;
}

int lastFractionPlace(const Digits& number) {
    // Trailing zeros are removed before the place is taken: "594,10" normalizes to "5941" at -1.
    return std::min(normalized(number).lastPlace, 0);
}

std::string decimalText(const Digits& number) {
    // Zero is written as "0" and, with a place of 0 or above, gets no padding zeros.
    std::string digits = number.digits.empty() ? "0" : number.digits;
    if (number.lastPlace >= 0) {
        if (!number.digits.empty())
            digits.append(static_cast<std::size_t>(number.lastPlace), '0');
    } else {
        const auto decimals = static_cast<std::size_t>(-number.lastPlace);
        // Leading zeros are added so that one digit stands before the comma: "5" at place -3
        // becomes "0005", then "0,005".
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, ',');
    }
    return (number.negative ? "-" : "") + digits;
}

} // namespace journal
