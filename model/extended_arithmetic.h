// The double-extended arithmetic of the model: every step rounds to a 64-bit significand first
// and to double only where the model stores a value.
//
// On x86-64 the compiler's long double is the x87 double-extended format and does this in
// hardware. Elsewhere (and wherever DETECTOR_SOFT_EXTENDED is set) Extended is SoftExtended, the
// same format in software, which gives the same bits. Code that computes with Extended writes its
// conversions out (Extended(x), toDouble(x)) so that it reads the same with either type. The
// steps below take the type as a template argument, Extended unless told otherwise, so that a
// test can run the hardware and the software type through the same steps side by side.
#pragma once

#include "soft_extended.h"

#include <limits>

#ifndef DETECTOR_SOFT_EXTENDED
#include <cmath>
#endif

// Set where long double is the x87 double-extended format: x86 processors with GCC or Clang.
#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define DETECTOR_X87_LONG_DOUBLE 1
#endif

namespace detector {

// 10^-5 and the square root of 2, each the nearest value with a 64-bit significand.
template <class E> struct ExtendedConstants;

template <> struct ExtendedConstants<SoftExtended> {
    static constexpr SoftExtended scale = SoftExtended::fromBits(false, 0x3FEE, 0xA7C5AC471B478423);
    static constexpr SoftExtended sqrt2 = SoftExtended::fromBits(false, 0x3FFF, 0xB504F333F9DE6484);
};

#ifdef DETECTOR_X87_LONG_DOUBLE
template <> struct ExtendedConstants<long double> {
    static constexpr long double scale = 1e-5L;
    static constexpr long double sqrt2 = 1.41421356237309504880168872420969808L;
};
// The software type's constants are these bits.
static_assert(ExtendedConstants<long double>::scale == 0xA7C5AC471B478423p-80L);
static_assert(ExtendedConstants<long double>::sqrt2 == 0xB504F333F9DE6484p-63L);
#endif

#ifdef DETECTOR_SOFT_EXTENDED

using Extended = SoftExtended;

// The square root rounded to a 64-bit significand.
inline Extended squareRoot(Extended x) {
    return sqrt(x);
}

#else

// Readings depend on the format to the last bit, so a build whose long double is anything else
// must choose the software type.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the double-extended format with a 64-bit significand; "
              "configure with -DDETECTOR_SOFT_EXTENDED=ON");
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest);

using Extended = long double;

inline Extended squareRoot(Extended x) {
    return std::sqrt(x);
}

#endif

inline constexpr Extended kExtendedScale = ExtendedConstants<Extended>::scale;
inline constexpr Extended kExtendedSqrt2 = ExtendedConstants<Extended>::sqrt2;

inline double toDouble(Extended x) {
    return static_cast<double>(x);
}

// a + b computed with a 64-bit significand, then stored as a double.
template <class E = Extended> double addStored(double a, double b) {
    return static_cast<double>(E(a) + E(b));
}

// a * b computed with a 64-bit significand, then stored as a double.
template <class E = Extended> double mulStored(double a, double b) {
    return static_cast<double>(E(a) * E(b));
}

// a / b computed with a 64-bit significand, then stored as a double.
template <class E = Extended> double divStored(double a, double b) {
    return static_cast<double>(E(a) / E(b));
}

} // namespace detector
