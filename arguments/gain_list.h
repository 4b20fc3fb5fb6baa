// A list of gains typed into one entry field, such as the further K of the operating
// characteristics: numbers between semicolons, read as the numeric entry fields read theirs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace arguments {

enum class GainListError {
    None,
    NotANumber, // a part is not a decimal number (nan and inf included)
    OutOfRange, // a part is a number outside [0, maxGain]
    TooMany     // more than maxCount numbers
};

struct GainList {
    std::vector<double> gains; // empty unless error is None
    GainListError error = GainListError::None;
    std::string part;      // the part at fault, without its surrounding spaces
    std::size_t count = 0; // for TooMany: how many numbers were given
};

// The numbers of a text like "0.5; 2;3,5": the parts between semicolons, each without its
// surrounding spaces, empty parts skipped. A part is a decimal number with a full stop or a comma
// as its decimal mark (as the entry fields take either), and an exponent if need be; -0 reads as
// 0. The first fault found is reported: too many numbers first, then the first bad part.
GainList parseGainList(std::string_view text, double maxGain, std::size_t maxCount);

} // namespace arguments
