// The software double-extended type: hard cases with the x87 unit's answers as data (worked out
// once on x87 hardware, so that they check the type on any processor), and on x87 hardware a
// randomized comparison with long double through the model's own steps.
#include "model/double_bits.h"
#include "model/extended_arithmetic.h"
#include "model/noise_source.h"
#include "model/soft_extended.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using detector::SoftExtended;

// A value's fields as the x87 unit stores them: sign and biased exponent, then the significand.
struct Bits {
    // Bit 15 holds the sign and bits 14 to 0 the biased exponent; the bias is 16383, so 0x3FFF
    // with significand 0x8000000000000000 is 1.0.
    std::uint16_t signExponent;
    // All 64 bits, the explicit integer bit at bit 63 included; normal values have it set and
    // subnormals have it clear.
    std::uint64_t significand;
};

// Splits the stored 16-bit field with the 0x8000 and 0x7FFF masks into the sign flag and the
// exponent that SoftExtended::fromBits takes.
SoftExtended fromBits(Bits b) {
    return SoftExtended::fromBits((b.signExponent & 0x8000u) != 0,
                                  static_cast<std::uint16_t>(b.signExponent & 0x7FFFu),
                                  b.significand);
}

// Formats a value as "EEEE:SSSSSSSSSSSSSSSS". The tests compare these strings rather than the
// values, so that zeros of either sign and NaNs are told apart and a failure prints the bits.
// Twenty-two characters are needed, which the 40-character buffer holds.
std::string hex(SoftExtended x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016llX", x.signExponent(),
                  static_cast<unsigned long long>(x.significand()));
    return text;
}

// Formats the 64-bit pattern of a double, so that comparisons tell -0 from +0 and one NaN from
// another, which == on doubles cannot.
std::string hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%016llX",
                  static_cast<unsigned long long>(detector::bitsOfDouble(x)));
    return text;
}

// Any op other than the four arithmetic signs falls to the square root of a, and b is then
// ignored; the cases use 'r' for it.
SoftExtended apply(char op, SoftExtended a, SoftExtended b) {
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    case '/':
        return a / b;
    default:
        return sqrt(a); // 'r'
    }
}

// One operation on two operands given as stored fields, with the field pattern the x87 unit gave
// for it.
struct OperationCase {
    const char* what;
    char op; // + - * / or r for the square root of a
    Bits a;
    Bits b;
    Bits expected;
};

// Ties at 64 bits, carries into the next power of two, values next to powers of two,
// cancellation, quotients whose remainder is one unit off half the divisor (an exact half cannot
// occur: the quotient of two significands is never a midpoint), square roots, and the ends of
// the format's range.
TEST(SoftExtended, OperationsRoundAsTheX87Unit) {
    // Worked example for the first case: 0x3FBF is 64 below 0x3FFF, so b is 2^-64, exactly half
    // the last place of 1.0 (2^-63). The tie goes to the even significand, so 1.0 is kept. In the
    // second case, 1 + 2^-63 lies between significands ending in 1 and 2, and the even one ends in
    // 2.
    const OperationCase cases[] = {
        {"tie at 64 bits rounds down to even",
         '+',
         {0x3FFF, 0x8000000000000000},
         {0x3FBF, 0x8000000000000000},
         {0x3FFF, 0x8000000000000000}},
        {"tie at 64 bits rounds up to even",
         '+',
         {0x3FFF, 0x8000000000000001},
         {0x3FBF, 0x8000000000000000},
         {0x3FFF, 0x8000000000000002}},
        {"just past a tie rounds up",
         '+',
         {0x3FFF, 0x8000000000000000},
         {0x3FBF, 0x8000000008000000},
         {0x3FFF, 0x8000000000000001}},
        {"tie carries into the next power of two",
         '+',
         {0x3FFF, 0xFFFFFFFFFFFFFFFF},
         {0x3FBF, 0x8000000000000000},
         {0x4000, 0x8000000000000000}},
        {"just short of a tie below a power of two",
         '+',
         {0x3FFF, 0xFFFFFFFFFFFFFFFF},
         {0x3FBE, 0xFFFFFFFFF0000000},
         {0x3FFF, 0xFFFFFFFFFFFFFFFF}},
        {"sum of opposite signs is exact",
         '+',
         {0xBFFF, 0x8000000000000001},
         {0x3FFF, 0xC000000000000000},
         {0x3FFD, 0xFFFFFFFFFFFFFFFC}},
        {"cancellation leaves the last bit",
         '-',
         {0x3FFF, 0x8000000000000001},
         {0x3FFF, 0x8000000000000000},
         {0x3FC0, 0x8000000000000000}},
        {"cancellation across a power of two",
         '-',
         {0x3FFF, 0x8000000000000000},
         {0x3FFE, 0xFFFFFFFFFFFFFFFF},
         {0x3FBF, 0x8000000000000000}},
        {"borrow below a power of two rounds back",
         '-',
         {0x3FFF, 0x8000000000000000},
         {0x3FBD, 0x8000000000000000},
         {0x3FFF, 0x8000000000000000}},
        {"borrow past a tie below a power of two",
         '-',
         {0x3FFF, 0x8000000000000000},
         {0x3FBE, 0x8000000010000000},
         {0x3FFE, 0xFFFFFFFFFFFFFFFF}},
        {"tie below a power of two rounds to even",
         '-',
         {0x3FFF, 0x8000000000000000},
         {0x3FBE, 0x8000000000000000},
         {0x3FFF, 0x8000000000000000}},
        {"operand far below the last place",
         '-',
         {0x3FFF, 0x8000000000000000},
         {0x3F37, 0x8000000000000000},
         {0x3FFF, 0x8000000000000000}},
        {"x - x is positive zero",
         '-',
         {0x3FFF, 0xC000000000000000},
         {0x3FFF, 0xC000000000000000},
         {0x0000, 0x0000000000000000}},
        {"negative zeros add to negative zero",
         '+',
         {0x8000, 0x0000000000000000},
         {0x8000, 0x0000000000000000},
         {0x8000, 0x0000000000000000}},
        {"zeros of opposite signs add to positive zero",
         '+',
         {0x8000, 0x0000000000000000},
         {0x0000, 0x0000000000000000},
         {0x0000, 0x0000000000000000}},
        {"product at a tie rounds to even",
         '*',
         {0x3FFF, 0x8000000080000000},
         {0x3FFF, 0x8000000080000000},
         {0x3FFF, 0x8000000100000000}},
        {"product just past a tie",
         '*',
         {0x3FFF, 0x8000000080000001},
         {0x3FFF, 0x8000000080000000},
         {0x3FFF, 0x8000000100000002}},
        {"square of 64-bit sqrt 2",
         '*',
         {0x3FFF, 0xB504F333F9DE6484},
         {0x3FFF, 0xB504F333F9DE6484},
         {0x3FFF, 0xFFFFFFFFFFFFFFFF}},
        {"product of the largest significands",
         '*',
         {0x3FFF, 0xFFFFFFFFFFFFFFFF},
         {0x3FFF, 0xFFFFFFFFFFFFFFFF},
         {0x4000, 0xFFFFFFFFFFFFFFFE}},
        {"negative zero times a positive number",
         '*',
         {0x8000, 0x0000000000000000},
         {0x4001, 0xA000000000000000},
         {0x8000, 0x0000000000000000}},
        {"smallest double times a sum",
         '*',
         {0x3BCD, 0x8000000000000000},
         {0x3FFF, 0xB504F333F9DE6800},
         {0x3BCD, 0xB504F333F9DE6800}},
        {"square of an output at the smallest gain",
         '*',
         {0x3BD1, 0xC000000000000000},
         {0x3BD1, 0xC000000000000000},
         {0x37A4, 0x9000000000000000}},
        {"quotient a third",
         '/',
         {0x3FFF, 0x8000000000000000},
         {0x4000, 0xC000000000000000},
         {0x3FFD, 0xAAAAAAAAAAAAAAAB}},
        {"quotient two thirds",
         '/',
         {0x4000, 0x8000000000000000},
         {0x4000, 0xC000000000000000},
         {0x3FFE, 0xAAAAAAAAAAAAAAAB}},
        {"remainder one unit below half",
         '/',
         {0x3FFF, 0x902ED32B834EC622},
         {0x3FFF, 0xC164D8399F767C45},
         {0x3FFE, 0xBEDBB5E846AD9B46}},
        {"remainder one unit above half",
         '/',
         {0x3FFF, 0xBA31EA5FDB50834E},
         {0x3FFF, 0xD7210DFF076CE2EF},
         {0x3FFE, 0xDD91A1534621B9F9}},
        {"divisor just above the dividend",
         '/',
         {0x3FFF, 0x8000000000000000},
         {0x3FFF, 0x8000000000000001},
         {0x3FFE, 0xFFFFFFFFFFFFFFFE}},
        {"dividend just above the divisor",
         '/',
         {0x3FFF, 0x8000000000000001},
         {0x3FFF, 0x8000000000000000},
         {0x3FFF, 0x8000000000000001}},
        {"largest gain over sqrt 2",
         '/',
         {0x400C, 0xBB7F0A3D70A3D70B},
         {0x3FFF, 0xB504F333F9DE6484},
         {0x400C, 0x8494725941A26883}},
        {"recorder over the outputs",
         '/',
         {0x4016, 0x95693BC53E65F5B6},
         {0x400F, 0xC350000000000000},
         {0x4005, 0xC3D60909BD82EFF9}},
        {"square root of 2",
         'r',
         {0x4000, 0x8000000000000000},
         {0x0000, 0x0000000000000000},
         {0x3FFF, 0xB504F333F9DE6484}},
        {"square root of a square",
         'r',
         {0x4013, 0xA200000000000000},
         {0x0000, 0x0000000000000000},
         {0x4009, 0x9000000000000000}},
        {"square root just below 1",
         'r',
         {0x3FFE, 0xFFFFFFFFFFFFFFFF},
         {0x0000, 0x0000000000000000},
         {0x3FFE, 0xFFFFFFFFFFFFFFFF}},
        {"square root of an odd power",
         'r',
         {0x2F32, 0x8000000000000000},
         {0x0000, 0x0000000000000000},
         {0x3798, 0xB504F333F9DE6484}},
        {"overflow to infinity",
         '*',
         {0x7FFE, 0x8000000000000000},
         {0x4000, 0x8000000000000000},
         {0x7FFF, 0x8000000000000000}},
        {"negative overflow to infinity",
         '+',
         {0xFFFE, 0xFFFFFFFFFFFFFFFF},
         {0xFFBF, 0x8000000000000000},
         {0xFFFF, 0x8000000000000000}},
        {"underflow to an extended subnormal",
         '*',
         {0x0001, 0x8000000000000000},
         {0x3FF5, 0xC000000000000000},
         {0x0000, 0x0030000000000000}},
        {"subnormal tie at its own grid rounds to even",
         '*',
         {0x0001, 0x8000000000000000},
         {0x3FFC, 0x800000000000000C},
         {0x0000, 0x1000000000000002}},
        {"subnormal tie at its own grid rounds down",
         '*',
         {0x0001, 0x8000000000000000},
         {0x3FFC, 0x8000000000000004},
         {0x0000, 0x1000000000000000}},
        {"underflow to negative zero",
         '*',
         {0x8001, 0x8000000000000000},
         {0x3F9B, 0x8000000000000000},
         {0x8000, 0x0000000000000000}},
    };
    // EXPECT rather than ASSERT lets every case run and report its what text, even after one
    // fails.
    for (const auto& c : cases) {
        const SoftExtended result = apply(c.op, fromBits(c.a), fromBits(c.b));
        EXPECT_EQ(hex(result), hex(fromBits(c.expected))) << c.what;
    }
}

// A stored extended value and the pattern of the double that the x87 store gives for it.
struct StoreCase {
    const char* what;
    Bits x;
    std::uint64_t expected; // the double's bits
};

// The store to double: ties at 53 bits, carries, the subnormal doubles, zero signs, overflow.
TEST(SoftExtended, StoreToDoubleRoundsAsTheX87Unit) {
    // A double keeps 53 of the 64 significand bits, so the low 11 bits are dropped and 0x400 is
    // exactly half a unit. With 0x...400 the kept part ends in 0 and the tie stays there, giving
    // 1.0. With 0x...C00 the kept part ends in 1 and the tie goes up to the even 2, giving
    // 0x3FF0000000000002.
    const StoreCase cases[] = {
        {"53-bit tie rounds down to even", {0x3FFF, 0x8000000000000400}, 0x3FF0000000000000},
        {"53-bit tie rounds up to even", {0x3FFF, 0x8000000000000C00}, 0x3FF0000000000002},
        {"rounding carries into the next power of two",
         {0x3FFF, 0xFFFFFFFFFFFFFFFF},
         0x4000000000000000},
        {"half the smallest subnormal rounds to zero",
         {0x3BCC, 0x8000000000000000},
         0x0000000000000000},
        {"just past half the smallest subnormal", {0x3BCC, 0x8000004000000000}, 0x0000000000000001},
        {"subnormal tie rounds to even", {0x3BCD, 0xC000000000000000}, 0x0000000000000002},
        {"largest subnormal rounds up to the smallest normal",
         {0x3C00, 0xFFFFFFFFFFFFFC00},
         0x0010000000000000},
        {"negative tiny value to negative zero", {0xBBC7, 0x8000000000000000}, 0x8000000000000000},
        {"negative zero stays", {0x8000, 0x0000000000000000}, 0x8000000000000000},
        {"above the largest double to infinity", {0x43FE, 0xFFFFFFFFFFFFFC00}, 0x7FF0000000000000},
        {"just below the overflow threshold", {0x43FE, 0xFFFFFFFFFFFFFBFF}, 0x7FEFFFFFFFFFFFFF},
        {"infinity", {0x7FFF, 0x8000000000000000}, 0x7FF0000000000000},
    };
    // The cast to double is the store under test; the expected bits go through doubleOfBits so
    // both sides are printed the same way.
    for (const auto& c : cases)
        EXPECT_EQ(hex(static_cast<double>(fromBits(c.x))), hex(detector::doubleOfBits(c.expected)))
            << c.what;
}

// Two double operands, the operation applied to them, and the stored double expected after
// rounding first to 64 bits and then to 53.
struct StoredCase {
    const char* what;
    char op; // + * /
    double a;
    double b;
    std::uint64_t expected;
};

// The model's steps from doubles to a stored double: the rounding to 64 bits, then to 53, and
// where the first rounding makes a tie for the second.
TEST(SoftExtended, StoredStepsRoundTwice) {
    // Worked example for the first case: 0x1.001p-53 is 2^-53 + 2^-65, so the exact sum is 1 +
    // 2^-53 + 2^-65. The 64-bit rounding drops 2^-65, a quarter of the last place 2^-63, and
    // leaves 1 + 2^-53. That is exactly half of the double's last place at 1, so the tie goes to
    // even and gives 1.0. A single rounding would have given 1 + 2^-52.
    const StoredCase cases[] = {
        {"double rounding: 64-bit rounding lands on a 53-bit tie", '+', 0x1p+0, 0x1.001p-53,
         0x3FF0000000000000},
        {"double rounding upward to even", '+', 0x1.0000000000001p+0, 0x1.001p-53,
         0x3FF0000000000002},
        {"no double rounding when the tie is exact", '+', 0x1p+0, 0x1p-53, 0x3FF0000000000000},
        {"filter sum far past a tie", '+', 0x1p+0, 0x1.8p-53, 0x3FF0000000000001},
        {"square rounding twice", '*', 0x1.0000000800001p+0, 0x1.0000000800001p+0,
         0x3FF0000001000002},
        {"square of a subnormal output", '*', 0x0.000000000001p-1022, 0x0.000000000001p-1022,
         0x0000000000000000},
        {"product on the subnormal grid at a tie", '*', 0x0.0000000000001p-1022, 0x1.8p+0,
         0x0000000000000002},
        {"product on the subnormal grid at an even tie", '*', 0x0.0000000000001p-1022, 0x1.4p+1,
         0x0000000000000002},
        {"recorder mean", '/', 0x1.2ad2778a7ccbfp+23, 0x1.86ap+16, 0x40587AC12137B05E},
        {"quotient into the subnormals", '/', 0x1p-1000, 0x1.8p+100, 0x0000000000000000},
    };
    for (const auto& c : cases) {
        // Any op other than '+' and '*' is taken as division.
        const double result = c.op == '+'   ? detector::addStored<SoftExtended>(c.a, c.b)
                              : c.op == '*' ? detector::mulStored<SoftExtended>(c.a, c.b)
                                            : detector::divStored<SoftExtended>(c.a, c.b);
        EXPECT_EQ(hex(result), hex(detector::doubleOfBits(c.expected))) << c.what;
    }
}

// A gain and a sum of terms as doubles, whether the pulse of 1 is added, and the expected stored
// filter input.
struct SampleCase {
    const char* what;
    double gain;
    double sum; // of the sample's terms
    bool signalOn;
    std::uint64_t expected; // the stored filter input
};

// Noise samples at the ends of the gains the model admits (0 to 1000, the smallest subnormal
// and negative zero included) and where the pulse of 1 is moved by the last bit or not at all.
TEST(SoftExtended, SamplesAtTheLargestAndSmallestGains) {
    // The stored input is the scaled sample, the gain times the sum over sqrt 2 in 64-bit
    // arithmetic, plus 1 when the pulse is on, stored to double. For a gain of -0 and a positive
    // sum, the product and quotient are -0, which stores as 0x8000000000000000; with the pulse, -0
    // + 1 gives exactly 1.0.
    const SampleCase cases[] = {
        {"largest gain, largest sum", 0x1.f4p+9, 0x1.7ffe08aefb2abp+3, false, 0x40C0928E4B28344D},
        {"largest gain, smallest sum", 0x1.f4p+9, -0x1.8p+3, false, 0xC0C092A40412304C},
        {"largest gain with the pulse", 0x1.f4p+9, 0x1p-1, true, 0x407628DAB0184066},
        {"unit gain with the pulse", 0x1p+0, -0x1.00001p-20, true, 0x3FEFFFFE95F602F7},
        {"smallest gain, sum near sqrt 2", 0x0.0000000000001p-1022, 0x1.6a09e667f3bcdp+0, false,
         0x0000000000000001},
        {"smallest gain, just over half the smallest subnormal", 0x0.0000000000001p-1022,
         0x1.6a09e667f3bcdp-1, false, 0x0000000000000001},
        {"smallest gain, largest sum", 0x0.0000000000001p-1022, 0x1.7ffe08aefb2abp+3, false,
         0x0000000000000008},
        {"subnormal gain, negative sum", 0x0.012688b70e62bp-1022, -0x1.a666666666666p+1, false,
         0x80002AF47FA55176},
        {"gain of negative zero", -0x0p+0, 0x1.4p+1, false, 0x8000000000000000},
        {"gain of negative zero with the pulse", -0x0p+0, 0x1.4p+1, true, 0x3FF0000000000000},
        {"tiny gain leaves the pulse at 1", 0x1.bab8cbabb6581p-58, 0x1.8p+3, true,
         0x3FF0000000000000},
        {"tiny gain just moves the pulse up", 0x1.cd2b297d889bcp-56, 0x1.8p+3, true,
         0x3FF0000000000001},
        {"small gain moves the pulse below 1", 0x1.cd2b297d889bcp-54, -0x1.8p+3, true,
         0x3FEFFFFFFFFFFFF8},
    };
    // scaledSample works on the software type, and storedInput then adds the pulse and stores the
    // result to double.
    for (const auto& c : cases) {
        const double input =
            detector::storedInput(detector::scaledSample<SoftExtended>(c.gain, c.sum), c.signalOn);
        EXPECT_EQ(hex(input), hex(detector::doubleOfBits(c.expected))) << c.what;
    }
}

// An unsigned 128-bit whole number, given as its high and low 64-bit halves.
struct WholeCase {
    const char* what;
    std::uint64_t high;
    std::uint64_t low;
    Bits expected;
};

// A signed 64-bit whole number and the extended fields it converts to.
struct SignedCase {
    const char* what;
    std::int64_t value;
    Bits expected;
};

// 64-bit whole numbers convert exactly; wider ones round to nearest even.
TEST(SoftExtended, WholeNumbersConvert) {
    // Worked example for the second case: high 1 and low 1 give 2^64 + 1, which needs 65 bits. Its
    // last bit is half a unit of the 64-bit significand, a tie, so it rounds to the even 2^64,
    // with exponent 0x403F = 16383 + 64.
    const WholeCase wide[] = {
        {"64-bit whole number is exact",
         0x0000000000000000,
         0xFFFFFFFFFFFFFFFF,
         {0x403E, 0xFFFFFFFFFFFFFFFF}},
        {"tie above 2^64 rounds down to even",
         0x0000000000000001,
         0x0000000000000001,
         {0x403F, 0x8000000000000000}},
        {"tie above 2^64 rounds up to even",
         0x0000000000000001,
         0x0000000000000003,
         {0x403F, 0x8000000000000002}},
        {"all 128 bits round up to 2^128",
         0xFFFFFFFFFFFFFFFF,
         0xFFFFFFFFFFFFFFFF,
         {0x407F, 0x8000000000000000}},
        {"just past a tie", 0x0000001000000000, 0x0000001000000001, {0x4063, 0x8000000000000001}},
    };
    for (const auto& c : wide)
        EXPECT_EQ(hex(SoftExtended::fromUnsigned128(c.high, c.low)), hex(fromBits(c.expected)))
            << c.what;
    // Every 64-bit signed value fits the 64-bit significand exactly. The most negative one is
    // -2^63, with exponent 16383 + 63. The largest, 2^63 - 1, has 63 set bits, so after
    // normalizing its significand ends in a 0 bit under exponent 16383 + 62.
    const SignedCase whole[] = {
        {"most negative 64-bit number",
         std::numeric_limits<std::int64_t>::min(),
         {0xC03E, 0x8000000000000000}},
        {"largest 64-bit number",
         std::numeric_limits<std::int64_t>::max(),
         {0x403D, 0xFFFFFFFFFFFFFFFE}},
        {"negative remainder", -99999, {0xC00F, 0xC34F800000000000}},
        {"zero", 0, {0x0000, 0x0000000000000000}},
    };
    for (const auto& c : whole)
        EXPECT_EQ(hex(SoftExtended(c.value)), hex(fromBits(c.expected))) << c.what;
}

// Invalid operations give the unit's indefinite value, which stores as a negative quiet NaN;
// comparisons with it are unordered; zeros compare equal whatever their signs.
TEST(SoftExtended, InvalidOperationsAndComparisons) {
    // Built from double infinity, so that the invalid operations below have infinite operands.
    const SoftExtended infinity(std::numeric_limits<double>::infinity());
    const SoftExtended zero(0.0);
    // The indefinite value: sign set, exponent all ones, and only the top two significand bits
    // set.
    const std::string indefinite = "FFFF:C000000000000000";
    EXPECT_EQ(hex(infinity - infinity), indefinite);
    EXPECT_EQ(hex(zero * infinity), indefinite);
    EXPECT_EQ(hex(zero / zero), indefinite);
    EXPECT_EQ(hex(sqrt(SoftExtended(-2.0))), indefinite);
    EXPECT_EQ(hex(static_cast<double>(infinity - infinity)), "FFF8000000000000");
    // A nonzero value over zero is a division by zero, not an invalid operation, so the result is
    // an infinity and not the indefinite value.
    EXPECT_EQ(hex(SoftExtended(1.0) / zero), hex(infinity));

    const SoftExtended nan = infinity - infinity;
    EXPECT_FALSE(nan == nan);
    // Each ordered comparison, <= included, is false when a NaN is involved.
    EXPECT_FALSE(nan < SoftExtended(1.0) || nan > SoftExtended(1.0) || nan <= nan);
    EXPECT_TRUE(SoftExtended(-0.0) == zero);
    EXPECT_TRUE(SoftExtended(-1.0) < SoftExtended(-0.5));
    // 2^-1074, the smallest subnormal double, is a normal extended value, so it converts exactly
    // and compares above zero.
    EXPECT_TRUE(SoftExtended(0x1p-1074) > zero);
    // A difference in the last of the 64 significand bits alone decides the comparison.
    EXPECT_TRUE(fromBits({0x3FFF, 0x8000000000000001}) > SoftExtended(1.0));
}

#ifdef __SIZEOF_INT128__
// The portable 128-bit steps, used where the compiler has no 128-bit type, against that type.
TEST(SoftExtended, PortableWideStepsMatchTheCompilers) {
    // A fixed seed makes any failure repeatable. Shifting each operand right by a random amount
    // spreads the operands over all sizes, small ones included.
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t a = random() >> (random() % 64);
        const std::uint64_t b = random() >> (random() % 64);
        const auto portable = detector::wide::multiplyPortable(a, b);
        const auto native = detector::wide::multiplyNative(a, b);
        ASSERT_TRUE(portable.high == native.high && portable.low == native.low) << a << " " << b;

        // The divisor is never zero. On even rounds its top bit is set, and on odd rounds its low
        // bit is set.
        const std::uint64_t d = b | (i % 2 == 0 ? std::uint64_t{1} << 63 : 1u);
        // Taking the high half modulo d keeps it below the divisor, which makes the 128-by-64
        // quotient fit in 64 bits, the condition both division routines need.
        const detector::wide::U128 n{a % d, random()};
        const auto quotient = detector::wide::dividePortable(n, d);
        const auto expected = detector::wide::divideNative(n, d);
        ASSERT_TRUE(quotient.quotient == expected.quotient &&
                    quotient.remainder == expected.remainder)
            << n.high << ":" << n.low << " / " << d;
    }
}
#endif

#ifdef DETECTOR_X87_LONG_DOUBLE

// On x86, long double holds the significand in bytes 0 to 7 and the sign and exponent in bytes 8
// and 9, in little-endian order. Only these 10 bytes are copied, so any padding after them is left
// at zero.
SoftExtended fromHardware(long double x) {
    std::array<unsigned char, sizeof(long double)> bytes{};
    std::memcpy(bytes.data(), &x, 10);
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, bytes.data(), 8);
    std::memcpy(&signExponent, bytes.data() + 8, 2);
    return fromBits({signExponent, significand});
}

// The hardware and the software type through the model's steps: the terms and running sums of
// the noise, the scaled samples with and without the pulse, the filter's running sums over a
// window of 100 samples, the squares and the recorder, its mean, and the comparison of the
// samples with thresholds; at gains across the admitted range, the subnormal ones included.
TEST(SoftExtendedAgainstX87, ModelStepsGiveTheSameBits) {
    // Fixed seeds keep the run repeatable. The random gains are powers of two with exponents
    // spread evenly over -1074 to 10, so subnormal and large gains both occur.
    std::mt19937_64 random(2024);
    std::uniform_int_distribution<std::int32_t> remainder(0, 99999);
    std::uniform_real_distribution<double> logGain(-1074.0, 10.0);
    std::vector<double> gains = {0.0, -0.0, 1.0, 1000.0, 0x1p-1074, 1e-310, 2.2e-308, 6e-18, 0.37};
    for (int i = 0; i < 6; ++i)
        gains.push_back(std::exp2(logGain(random)));
    // Each comparison is counted so the final check can confirm the run was not cut short, and
    // doubles are compared by their bits.
    long operations = 0;
    const auto same = [&operations](double hardware, double software) {
        ++operations;
        return detector::bitsOfDouble(hardware) == detector::bitsOfDouble(software);
    };
    constexpr int kSamples = 300;
    constexpr int kTaps = 100;
    for (const double gain : gains) {
        std::vector<double> inputs;
        for (int s = 0; s < kSamples; ++s) {
            double sum = 0.0;
            // The remainders are drawn directly rather than from the generator, so that any
            // remainder from 0 to 99999 can occur. Each term and each running sum are checked
            // before the next step uses the hardware's value.
            for (int t = 0; t < detector::NoiseSource::kTermsPerSample; ++t) {
                const std::int32_t r = remainder(random);
                const double u = detector::uniformTerm<long double>(r);
                ASSERT_TRUE(same(u, detector::uniformTerm<SoftExtended>(r))) << r;
                const double next = detector::nextTermSum<long double>(sum, u);
                ASSERT_TRUE(same(next, detector::nextTermSum<SoftExtended>(sum, u)))
                    << hex(sum) << " " << hex(u);
                sum = next;
            }
            // The scaled sample is compared at its full 64 bits, before it is stored.
            const long double hardware = detector::scaledSample<long double>(gain, sum);
            const SoftExtended software = detector::scaledSample<SoftExtended>(gain, sum);
            ++operations;
            ASSERT_EQ(hex(software), hex(fromHardware(hardware))) << gain << " " << hex(sum);
            // Odd samples carry the pulse.
            const bool signalOn = s % 2 != 0;
            inputs.push_back(detector::storedInput(hardware, signalOn));
            ASSERT_TRUE(same(inputs.back(), detector::storedInput(software, signalOn)));
            // The first stored input serves as the threshold, so double thresholds are compared
            // against extended samples of both signs.
            const double threshold = inputs.front();
            ++operations;
            ASSERT_EQ(hardware > static_cast<long double>(threshold),
                      software > SoftExtended(threshold));
        }
        double recorder = 0.0;
        // For each end from 100 to 300, this sums the window of 100 inputs newest first, as the
        // reference filter sums its taps from taps[0], then squares the sum and adds the square to
        // the recorder, checking each stored step. That makes 201 windows per gain.
        for (int end = kTaps; end <= kSamples; ++end) {
            double y = 0.0;
            for (int i = end - 1; i >= end - kTaps; --i) {
                const double next = detector::addStored<long double>(y, inputs[i]);
                ASSERT_TRUE(same(next, detector::addStored<SoftExtended>(y, inputs[i])));
                y = next;
            }
            const double square = detector::mulStored<long double>(y, y);
            ASSERT_TRUE(same(square, detector::mulStored<SoftExtended>(y, y))) << hex(y);
            const double total = detector::addStored<long double>(recorder, square);
            ASSERT_TRUE(same(total, detector::addStored<SoftExtended>(recorder, square)));
            recorder = total;
        }
        // The divisor is the 100000 the reference model uses, so the rounding of that division is
        // checked on this recorder.
        ASSERT_TRUE(same(detector::divStored<long double>(recorder, 100000.0),
                         detector::divStored<SoftExtended>(recorder, 100000.0)));
    }
    // Per gain there are 300 × (48 + 3) samples' checks, 201 × 102 window checks and one mean,
    // 35803 in all. With 15 gains that makes 537045, so a total above 300000 shows that the loops
    // ran.
    EXPECT_GT(operations, 300000);
}

// Every operation on random operands over the whole format: exponents near 1 and anywhere,
// subnormal, near overflow, infinities and NaNs, significands with long runs of equal bits.
TEST(SoftExtendedAgainstX87, ArbitraryOperandsGiveTheSameBits) {
    // The six cases below each pick a range of exponents and a kind of significand.
    std::mt19937_64 random(7);
    const auto operand = [&random] {
        // Setting bit 63 makes the value normal unless a case below clears it.
        std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        int exponent = 0;
        switch (random() % 6) {
        case 0:
            // Exponents within 70 of the bias, that is, magnitudes near 1.
            exponent = 16383 + static_cast<int>(random() % 140) - 70;
            break;
        case 1:
            // Any exponent below the all-ones one that marks infinities and NaNs.
            exponent = static_cast<int>(random() % 0x7FFF);
            break;
        case 2: // subnormal or zero
            exponent = 0;
            // A shift of 64 would be undefined in C++, so that draw yields zero instead.
            if (const auto shift = random() % 65; shift < 64)
                significand >>= shift;
            else
                significand = 0;
            // With the exponent at zero, the integer bit must be clear for the value to be a true
            // subnormal.
            significand &= ~(std::uint64_t{1} << 63);
            break;
        case 3:
            // The three largest finite exponents, where sums and products overflow.
            exponent = 0x7FFE - static_cast<int>(random() % 3);
            break;
        case 4: // infinity or NaN
            exponent = 0x7FFF;
            // A significand of just the integer bit gives infinity, and a random one with the top
            // bit set gives a NaN.
            significand = random() % 2 == 0 ? std::uint64_t{1} << 63 : significand;
            break;
        default: // a power of two, or next to one
            exponent = 16383 + static_cast<int>(random() % 200) - 100;
            // Either exactly a power of two or the all-ones significand just below the next power,
            // where rounding carries or borrows across the exponent.
            significand = (std::uint64_t{1} << 63) | (random() % 2 == 0 ? 0 : ~0ull >> 1);
        }
        // The sign is drawn separately for each operand.
        return SoftExtended::fromBits(random() % 2 != 0, static_cast<std::uint16_t>(exponent),
                                      significand);
    };
    // The reverse of fromHardware: the 10 bytes are written into a zeroed buffer the size of long
    // double, and the whole buffer is copied into the value.
    const auto toHardware = [](SoftExtended x) {
        long double value = 0.0L;
        const std::uint64_t significand = x.significand();
        const std::uint16_t signExponent = x.signExponent();
        std::array<unsigned char, sizeof(long double)> bytes{};
        std::memcpy(bytes.data(), &significand, 8);
        std::memcpy(bytes.data() + 8, &signExponent, 2);
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    };
    for (int i = 0; i < 40000; ++i) {
        const SoftExtended a = operand();
        const SoftExtended b = operand();
        // volatile keeps the compiler from folding the hardware's operations.
        const volatile long double ha = toHardware(a);
        const volatile long double hb = toHardware(b);
        // Built once, so every failure message names both operands.
        const std::string operands = hex(a) + " " + hex(b);
        ASSERT_EQ(hex(a + b), hex(fromHardware(ha + hb))) << operands;
        ASSERT_EQ(hex(a - b), hex(fromHardware(ha - hb))) << operands;
        ASSERT_EQ(hex(a * b), hex(fromHardware(ha * hb))) << operands;
        ASSERT_EQ(hex(a / b), hex(fromHardware(ha / hb))) << operands;
        // The square root is taken of a alone; the cast reads the volatile operand as a plain long
        // double for std::sqrt.
        ASSERT_EQ(hex(sqrt(a)), hex(fromHardware(std::sqrt(static_cast<long double>(ha)))))
            << operands;
        // Compares the store to double, with its own rounding at 53 bits and at the subnormal
        // doubles.
        ASSERT_EQ(hex(static_cast<double>(a)), hex(static_cast<double>(ha))) << operands;
        ASSERT_EQ(a < b, ha < hb) << operands;
        ASSERT_EQ(a == b, ha == hb) << operands;
        // Random bit patterns cover every kind of double, subnormals, infinities and NaNs
        // included, for the conversion into the extended format.
        const double d = detector::doubleOfBits(random());
        ASSERT_EQ(hex(SoftExtended(d)), hex(fromHardware(d))) << hex(d);
    }
}

#endif

} // namespace
