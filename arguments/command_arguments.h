// How both programs read their command lines: options with their values, numbers, whole numbers
// and seeds, and the usage errors that say what is wrong with one.
#pragma once

#include "quoted_argument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arguments {

// A command line that cannot be used: the message says why, without the program's name.
struct UsageError {
    std::string message;
};

// Walks a command line one argument at a time. An argument of the form "--name=value" is an
// option with its value attached; any other argument is a name of its own.
class ArgumentList {
public:
    explicit ArgumentList(const std::vector<std::string_view>& args) : m_args(args) {}

    // Moves to the next argument; false once there is none.
    bool next();
    // The argument as given.
    std::string_view argument() const { return m_args[m_current]; }
    // The argument, or the option's name before its "=".
    std::string_view name() const { return m_name; }
    // Whether the argument is this option with no value attached.
    bool isFlag(std::string_view option) const { return m_name == option && !m_attached; }
    // The option's value: the attached one, or else the next argument, which it then takes up.
    // Throws UsageError "NAME: не указано значение" when there is neither.
    std::string_view value();

private:
    const std::vector<std::string_view>& m_args;
    std::size_t m_current = 0;
    std::size_t m_next = 0;
    std::string_view m_name;
    std::optional<std::string_view> m_attached;
};

// The fields of a text between its separators, empty ones included: "a@@b" has three.
std::vector<std::string_view> splitFields(std::string_view text, char separator);

// A whole text as a decimal number: an optional sign, digits with an optional full stop among or
// after them, an optional exponent; nothing else, no "nan" or "inf". Read as the entry field
// reads it: a number too large for a double gives no value, one too small reads as the nearest
// double (zero at the end), and a negative zero reads as zero.
std::optional<double> parseNumber(std::string_view text);

// A whole text of decimal digits no larger than limit.
std::optional<std::uint64_t> parseWhole(std::string_view text, std::uint64_t limit);

// The option's value as a number within [low, high]; otherwise a UsageError that names the
// option, shows the text and gives the limits.
double numberInRange(std::string_view option, std::string_view text, double low, double high);

// The option's value as a whole number within [low, high]; otherwise a UsageError as above.
std::uint64_t wholeInRange(std::string_view option, std::string_view text, std::uint64_t low,
                           std::uint64_t high, LineEscapes lineEscapes = LineEscapes::Named);

// The generator's seed: any whole number that fits in 32 bits.
std::uint32_t seedValue(std::string_view option, std::string_view text,
                        LineEscapes lineEscapes = LineEscapes::Named);

// A name of the student or of the group for the journal: one line of text (a control character
// would break the journal's rows and the replay text) of at most detector::kLongestName UTF-16
// units, as the journal's field counts them; otherwise a UsageError that names the option.
std::string nameValue(std::string_view option, std::string_view text);

// A generator position, in steps after seeding: any whole number that fits in 64 bits.
std::uint64_t positionValue(std::string_view option, std::string_view text);

// The number of threads to work on: a whole number from 1 to 256.
unsigned threadsValue(std::string_view option, std::string_view text,
                      LineEscapes lineEscapes = LineEscapes::Named);

// The number of threads that the environment variable DETECTOR_THREADS asks for, read as
// threadsValue reads an option's value; nothing when the variable is unset. Throws a UsageError
// naming the variable for a value that cannot be used.
std::optional<unsigned> threadsFromEnvironment(LineEscapes lineEscapes = LineEscapes::Named);

// The threads that the windows' runs and checks draw on: as DETECTOR_THREADS says, or every core
// when it is unset or cannot be used (the program tells a bad value when it starts). Their
// results are the same for any number.
unsigned workThreads();

} // namespace arguments
