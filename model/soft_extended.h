// The x87 double-extended format in software, for processors whose long double is something else.
//
// A value is the x87 unit's 80-bit register layout: a sign, a 15-bit biased exponent and a 64-bit
// significand with its integer bit written out. Every operation gives the bits the x87 unit gives
// with precision control at 64 bits and rounding to nearest, ties to even: the exact result
// rounded once to a 64-bit significand. Conversion to double rounds that value once more, to
// nearest even on 53 bits or on the grid of the smallest doubles, as the unit's store to double
// does; a result that was first rounded to 64 bits and then to 53 thus rounds twice, as there.
//
// Range: the whole format is covered, as the unit computes with its exceptions masked. What the
// model meets: gains K of 0 (either sign) and from the smallest subnormal double 2^-1074 up to
// 1000, sums of terms within +-12 (on grids no finer than 2^-70), samples K S / sqrt 2 from about
// 2^-1145 to 2^14, filter outputs below 2^20, squares from 2^-2148 to 2^40, the recorder below
// 2^57; the theory's moments reach down to about 2^-4300 (the fourth power of the smallest gain)
// and up to about 2^80. All of it lies among the normal extended numbers (exponents -16382 to
// 16383), where every step is exact to the unit's bit. Beyond that range results overflow to an
// infinity of the right sign and underflow gradually to the format's subnormal numbers (the grid
// 2^-16445) and to a zero of the right sign, again as the unit gives them; the tests check both
// ends against it.
//
// Invalid operations (infinity minus infinity, zero times infinity, zero over zero, the square
// root of a negative number) give the unit's "real indefinite" not-a-number; a not-a-number
// operand comes back quieted. The unit refuses unnormal encodings (a nonzero exponent without
// the integer bit); read through fromBits, they count as invalid operands here too.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

namespace detector {

class SoftExtended {
public:
    constexpr SoftExtended() = default; // +0
    explicit SoftExtended(double value);
    explicit SoftExtended(std::uint64_t value);
    explicit SoftExtended(std::int64_t value);
    // Any other whole number type converts through its 64-bit relative, as the hardware does.
    template <std::unsigned_integral U>
    explicit SoftExtended(U value) : SoftExtended(static_cast<std::uint64_t>(value)) {}
    template <std::signed_integral S>
    explicit SoftExtended(S value) : SoftExtended(static_cast<std::int64_t>(value)) {}

    // A whole number of up to 128 bits, high:low, rounded to the 64-bit significand.
    static SoftExtended fromUnsigned128(std::uint64_t high, std::uint64_t low);

    // The value with exactly these fields: sign, biased exponent (0 to 0x7FFF) and significand.
    static constexpr SoftExtended fromBits(bool negative, std::uint16_t biasedExponent,
                                           std::uint64_t significand) {
        SoftExtended x;
        x.m_signExponent =
            static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (biasedExponent & 0x7FFFu));
        x.m_significand = significand;
        return x;
    }

    bool negative() const { return (m_signExponent & 0x8000u) != 0; }
    std::uint16_t biasedExponent() const { return m_signExponent & 0x7FFFu; }
    std::uint64_t significand() const { return m_significand; }
    // Sign and exponent as the unit stores them in bytes 8 and 9 of a value.
    std::uint16_t signExponent() const { return m_signExponent; }

    // Rounded to nearest even, to a normal or subnormal double, a zero or an infinity.
    explicit operator double() const;

    SoftExtended operator-() const {
        return fromBits(!negative(), biasedExponent(), m_significand);
    }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    friend SoftExtended sqrt(SoftExtended x);

    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // Ordered as numbers: -0 equals +0, and a not-a-number is unordered with everything.
    friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);
    friend bool operator==(SoftExtended a, SoftExtended b) {
        return (a <=> b) == std::partial_ordering::equivalent;
    }

    // The same fields, unlike ==, which compares values.
    bool sameBits(SoftExtended other) const {
        return m_signExponent == other.m_signExponent && m_significand == other.m_significand;
    }

private:
    std::uint64_t m_significand = 0;
    std::uint16_t m_signExponent = 0;
};

// The 128-bit whole-number steps the type is built on. Both versions are always compiled so that
// a test can hold the portable one against the compiler's own 128-bit arithmetic.
namespace wide {

struct U128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

// The full product of two 64-bit numbers.
U128 multiplyPortable(std::uint64_t a, std::uint64_t b);
// n / d and n % d for high < d (the quotient then fits in 64 bits).
struct QuotientRemainder {
    std::uint64_t quotient = 0;
    std::uint64_t remainder = 0;
};
QuotientRemainder dividePortable(U128 n, std::uint64_t d);

#ifdef __SIZEOF_INT128__
U128 multiplyNative(std::uint64_t a, std::uint64_t b);
QuotientRemainder divideNative(U128 n, std::uint64_t d);
#endif

} // namespace wide

} // namespace detector
