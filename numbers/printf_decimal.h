// Decimal text of a double through the C library's printf and strtod, as std::to_chars writes it
// in the C locale, for standard libraries whose to_chars takes integers only (the one that
// emscripten ships). Both functions give to_chars's exact bytes: printf's conversions round
// correctly on glibc and musl alike, and the shortest form is searched for with strtod.
#pragma once

#include <string>

namespace numbers {

// As std::to_chars(first, last, value) writes it: the fewest significant digits that read back as
// exactly this double, the nearest such decimal to it, in fixed or in scientific notation,
// whichever is shorter (fixed on a tie). With `scientific`, always in scientific notation, as
// std::to_chars(first, last, value, std::chars_format::scientific) writes it.
std::string printfShortestText(double value, bool scientific = false);

// printf's conversion ('e', 'f' or 'g') of the value with this precision, in the C locale: what
// std::to_chars writes with chars_format scientific, fixed or general and that precision.
std::string printfText(double value, char conversion, int precision);

} // namespace numbers
