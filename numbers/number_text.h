// How the programs write a number: exactly for files and the tool's machine-readable output,
// with the decimal comma for people, and a probability to a fixed number of digits.
#pragma once

#include <string>

namespace numbers {

// How many significant digits a probability is shown with beside a count of 1000 trials: in the
// tool's lines and table and in the journal.
inline constexpr int kProbabilityDigits = 4;
// A chart's legend has room for fewer.
inline constexpr int kChartProbabilityDigits = 3;
// Every digit a double carries, as the tool's JSON writes the recorder.
inline constexpr int kAllDigits = 17;
// The tool's aligned table writes settings and counts to this many significant digits.
inline constexpr int kTableDigits = 10;
// The displays show the variance reading with two decimals.
inline constexpr int kReadingDecimals = 2;

// The shortest text with a full stop that reads back as exactly this double ("2.5", "1e-300").
std::string exactText(double value);
// The same digits always in scientific notation ("2.5e+00").
std::string exactScientificText(double value);

// The value as printf's "%.Ng" writes it in the C locale (full stop, trailing zeros dropped).
std::string significantText(double value, int digits);

// The value as printf's "%.Nf" writes it in the C locale.
std::string fixedText(double value, int decimals);

// The value as printf's "%.Ne" writes it in the C locale.
std::string scientificText(double value, int decimals);

// The text with its decimal point written as a comma, as the windows show numbers.
std::string withDecimalComma(std::string text);

// The recorder's reading as the display shows it: two decimals and a decimal comma.
std::string readingText(double recorder);
// The reading the display shows, as a number: what the student reads off it.
double displayedReading(double recorder);

// A probability to the given number of significant digits, with a decimal comma.
std::string probabilityText(double value, int digits = kProbabilityDigits);
// The same digits written out without an exponent, as a printed table wants them: 0,00002532,
// not 2,532e-05.
std::string plainProbabilityText(double value, int digits = kProbabilityDigits);

} // namespace numbers
