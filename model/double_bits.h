// A double's 64-bit pattern and back (as std::bit_cast does; not every standard library the
// model is built with has it).
#pragma once

#include <cstdint>
#include <cstring>

namespace detector {

inline std::uint64_t bitsOfDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double doubleOfBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace detector
