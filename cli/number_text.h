// Numbers as detector-measure prints them for people: with the window's decimal comma.
#pragma once

#include <string>

namespace cli {

// A number printed by a printf format, with a decimal comma as the window writes it.
std::string decimalCommaText(const char* format, double value);

// A probability to four significant digits, enough to set it beside a count of 1000.
std::string probabilityText(double value);

} // namespace cli
