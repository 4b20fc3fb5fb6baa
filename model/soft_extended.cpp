#include "soft_extended.h"

#include "double_bits.h"

#include <bit>
#include <utility>

namespace detector {

namespace wide {

U128 multiplyPortable(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t mask = 0xFFFFFFFFu;
    const std::uint64_t aLow = a & mask, aHigh = a >> 32;
    const std::uint64_t bLow = b & mask, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (highLow & mask) + (lowHigh & mask);
    return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & mask)};
}

QuotientRemainder dividePortable(U128 n, std::uint64_t d) {
    // Long division a bit at a time; the running remainder stays below d, so one bit above 64
    // (`carry`) is all it ever needs.
    std::uint64_t remainder = n.high;
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((n.low >> bit) & 1u);
        quotient <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= 1u;
        }
    }
    return {quotient, remainder};
}

#ifdef __SIZEOF_INT128__
// The compiler's own 128-bit type; __extension__ tells the pedantic checks that we mean it.
__extension__ typedef unsigned __int128 Native128;

U128 multiplyNative(std::uint64_t a, std::uint64_t b) {
    const Native128 p = static_cast<Native128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

QuotientRemainder divideNative(U128 n, std::uint64_t d) {
    const Native128 x = (static_cast<Native128>(n.high) << 64) | n.low;
    return {static_cast<std::uint64_t>(x / d), static_cast<std::uint64_t>(x % d)};
}
#endif

} // namespace wide

namespace {

using wide::U128;

U128 multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
    return wide::multiplyNative(a, b);
#else
    return wide::multiplyPortable(a, b);
#endif
}

wide::QuotientRemainder divide(U128 n, std::uint64_t d) {
#ifdef __SIZEOF_INT128__
    return wide::divideNative(n, d);
#else
    return wide::dividePortable(n, d);
#endif
}

constexpr int kBias = 16383;
constexpr std::uint16_t kMaxBiased = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr std::uint64_t kHalf = kIntegerBit;

int leadingZeros(U128 x) {
    return x.high != 0 ? std::countl_zero(x.high) : 64 + std::countl_zero(x.low);
}

bool isZero(U128 x) {
    return x.high == 0 && x.low == 0;
}

U128 shiftLeft(U128 x, int n) {
    if (n == 0)
        return x;
    if (n >= 64)
        return {x.low << (n - 64), 0};
    return {(x.high << n) | (x.low >> (64 - n)), x.low << n};
}

// x / 2^n with every bit shifted out folded into the lowest bit ("sticky"), which keeps a later
// rounding at bit 64 or above exact.
U128 shiftRightSticky(U128 x, int n) {
    if (n == 0)
        return x;
    if (n >= 128)
        return {0, isZero(x) ? 0u : 1u};
    U128 r;
    std::uint64_t lost;
    if (n >= 64) {
        r = {0, n == 64 ? x.high : x.high >> (n - 64)};
        lost = x.low | (n == 64 ? 0 : x.high << (128 - n));
    } else {
        r = {x.high >> n, (x.low >> n) | (x.high << (64 - n))};
        lost = x.low << (64 - n);
    }
    r.low |= lost != 0 ? 1u : 0u;
    return r;
}

U128 add(U128 a, U128 b, bool& carry) {
    const std::uint64_t low = a.low + b.low;
    const std::uint64_t lowCarry = low < a.low ? 1u : 0u;
    const std::uint64_t high = a.high + b.high + lowCarry;
    carry = high < a.high || (high == a.high && lowCarry != 0);
    return {high, low};
}

U128 subtract(U128 a, U128 b) {
    const std::uint64_t borrow = a.low < b.low ? 1u : 0u;
    return {a.high - b.high - borrow, a.low - b.low};
}

// A finite value as sign, exponent and significand: significand * 2^(exponent - 63), with the
// significand's top bit set unless the value is zero. Subnormal numbers are normalized here.
struct Unpacked {
    bool negative = false;
    int exponent = 0;
    std::uint64_t significand = 0;
};

SoftExtended makeInfinity(bool negative) {
    return SoftExtended::fromBits(negative, kMaxBiased, kIntegerBit);
}

SoftExtended makeZero(bool negative) {
    return SoftExtended::fromBits(negative, 0, 0);
}

// The unit's answer to an invalid operation.
SoftExtended indefinite() {
    return SoftExtended::fromBits(true, kMaxBiased, kIntegerBit | kQuietBit);
}

bool isNaN(SoftExtended x) {
    if (x.biasedExponent() == kMaxBiased)
        return x.significand() != kIntegerBit;
    // An unnormal: the unit treats it as an invalid operand.
    return x.biasedExponent() != 0 && (x.significand() & kIntegerBit) == 0;
}

bool isInfinity(SoftExtended x) {
    return x.biasedExponent() == kMaxBiased && x.significand() == kIntegerBit;
}

bool isZero(SoftExtended x) {
    return x.biasedExponent() == 0 && x.significand() == 0;
}

SoftExtended quieted(SoftExtended x) {
    if (x.biasedExponent() != kMaxBiased)
        return indefinite();
    return SoftExtended::fromBits(x.negative(), kMaxBiased, x.significand() | kQuietBit);
}

// The not-a-number an operation with a not-a-number operand gives, as the unit picks it: a quiet
// one over a signalling one, else the one with the larger significand; made quiet.
SoftExtended propagateNaN(SoftExtended a, SoftExtended b) {
    if (!isNaN(a))
        return quieted(b);
    if (!isNaN(b))
        return quieted(a);
    const bool quietA = (a.significand() & kQuietBit) != 0;
    const bool quietB = (b.significand() & kQuietBit) != 0;
    if (quietA != quietB)
        return quieted(quietA ? a : b);
    return quieted(b.significand() > a.significand() ? b : a);
}

Unpacked unpack(SoftExtended x) {
    Unpacked u{x.negative(), x.biasedExponent() - kBias, x.significand()};
    if (x.biasedExponent() == 0) {
        // Zero or subnormal: the value is significand * 2^(1 - bias - 63).
        u.exponent = 1 - kBias;
        if (u.significand != 0) {
            const int shift = std::countl_zero(u.significand);
            u.significand <<= shift;
            u.exponent -= shift;
        }
    }
    return u;
}

// The value m * 2^(exponent - 127), m's top bit set, rounded to nearest even on a 64-bit
// significand, or on the grid 2^-16445 of the subnormal numbers, or overflowing to infinity.
SoftExtended roundToExtended(bool negative, int exponent, U128 m) {
    int biased = exponent + kBias;
    if (biased <= 0) {
        m = shiftRightSticky(m, 1 - biased);
        biased = 0;
    }
    std::uint64_t significand = m.high;
    if (m.low > kHalf || (m.low == kHalf && (significand & 1u) != 0)) {
        ++significand;
        if (significand == 0) {
            significand = kIntegerBit;
            ++biased;
        } else if (biased == 0 && (significand & kIntegerBit) != 0) {
            biased = 1; // a subnormal rounded up to the smallest normal number
        }
    }
    if (biased >= kMaxBiased)
        return makeInfinity(negative);
    return SoftExtended::fromBits(negative, static_cast<std::uint16_t>(biased), significand);
}

// A normalized m (top bit set) after cancellation or a carry is brought back here.
SoftExtended normalizeAndRound(bool negative, int exponent, U128 m) {
    const int shift = leadingZeros(m);
    return roundToExtended(negative, exponent - shift, shiftLeft(m, shift));
}

// |a| + |b| or |a| - |b| for finite a, b with |a| >= |b|, carrying a's sign.
SoftExtended addMagnitudes(Unpacked a, Unpacked b, bool subtractB) {
    const U128 big{a.significand, 0};
    const int distance = a.exponent - b.exponent;
    const U128 small = shiftRightSticky({b.significand, 0}, distance);
    if (!subtractB) {
        bool carry = false;
        U128 sum = add(big, small, carry);
        if (!carry)
            return roundToExtended(a.negative, a.exponent, sum);
        sum = shiftRightSticky(sum, 1);
        sum.high |= kIntegerBit;
        return roundToExtended(a.negative, a.exponent + 1, sum);
    }
    const U128 difference = subtract(big, small);
    if (isZero(difference))
        return makeZero(false); // x - x is +0 when rounding to nearest
    return normalizeAndRound(a.negative, a.exponent, difference);
}

// For nonzero a and b, whose significands are normalized.
bool magnitudeBelow(Unpacked a, Unpacked b) {
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

SoftExtended addSigned(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b))
        return propagateNaN(a, b);
    if (isInfinity(a) || isInfinity(b)) {
        if (isInfinity(a) && isInfinity(b) && a.negative() != b.negative())
            return indefinite();
        return isInfinity(a) ? a : b;
    }
    if (isZero(a) && isZero(b))
        return makeZero(a.negative() && b.negative());
    if (isZero(b))
        return a;
    if (isZero(a))
        return b;
    Unpacked ua = unpack(a);
    Unpacked ub = unpack(b);
    if (magnitudeBelow(ua, ub))
        std::swap(ua, ub);
    return addMagnitudes(ua, ub, ua.negative != ub.negative);
}

bool notBelow(U128 a, U128 b) {
    return a.high != b.high ? a.high > b.high : a.low >= b.low;
}

struct WholeRoot {
    std::uint64_t root = 0; // the largest whole number whose square is at most the radicand
    U128 remainder;         // radicand - root^2, at most 2 root
};

// Digit by digit, two bits of the radicand a step; the radicand lies below 2^128.
WholeRoot wholeSquareRoot(U128 radicand) {
    WholeRoot r;
    for (int step = 63; step >= 0; --step) {
        const std::uint64_t pair = step >= 32 ? (radicand.high >> (2 * (step - 32))) & 3u
                                              : (radicand.low >> (2 * step)) & 3u;
        r.remainder = shiftLeft(r.remainder, 2);
        r.remainder.low |= pair;
        const U128 trial = shiftLeft({0, r.root}, 2);
        const U128 trialPlusOne{trial.high, trial.low | 1u};
        r.root <<= 1;
        if (notBelow(r.remainder, trialPlusOne)) {
            r.remainder = subtract(r.remainder, trialPlusOne);
            r.root |= 1u;
        }
    }
    return r;
}

// What lies below a quotient's last bit, as the rounding reads it: exactly half when the
// remainder is half the divisor, more or less than half otherwise, with a sticky bit for
// anything nonzero.
std::uint64_t belowQuotient(std::uint64_t remainder, std::uint64_t divisor) {
    const bool twiceOverflows = (remainder >> 63) != 0;
    const std::uint64_t twice = remainder << 1;
    if (twiceOverflows || twice > divisor)
        return kHalf | 1u;
    if (twice == divisor)
        return kHalf;
    return remainder != 0 ? 1u : 0u;
}

// The double's fields as a 64-bit pattern.
double doubleFromBits(bool negative, std::uint64_t biasedExponent, std::uint64_t fraction) {
    return doubleOfBits((negative ? std::uint64_t{1} << 63 : 0u) | (biasedExponent << 52) |
                        fraction);
}

constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;

// A finite nonzero value rounded to nearest even on the grid of doubles.
double roundToDouble(Unpacked u) {
    // Bits of the 64-bit significand below the double's last place: 11 for a normal double, more
    // for a subnormal one, whose last place is 2^-1074.
    const int dropped = u.exponent >= 1 - kDoubleBias ? 11 : 11 + (1 - kDoubleBias - u.exponent);
    if (dropped > 64)
        return doubleFromBits(u.negative, 0, 0);
    const std::uint64_t kept = dropped == 64 ? 0 : u.significand >> dropped;
    const std::uint64_t rest = dropped == 64 ? u.significand : u.significand << (64 - dropped);
    std::uint64_t rounded = kept;
    if (rest > kHalf || (rest == kHalf && (kept & 1u) != 0))
        ++rounded;
    if (dropped > 11) {
        // Subnormal: the integer bit of a normal double appears if the rounding carried into it.
        return doubleFromBits(u.negative, rounded >> 52, rounded & kDoubleFractionMask);
    }
    int exponent = u.exponent;
    if (rounded >> 53 != 0) {
        rounded >>= 1;
        ++exponent;
    }
    if (exponent > kDoubleBias)
        return doubleFromBits(u.negative, 0x7FF, 0);
    return doubleFromBits(u.negative, static_cast<std::uint64_t>(exponent + kDoubleBias),
                          rounded & kDoubleFractionMask);
}

} // namespace

SoftExtended::SoftExtended(double value) {
    const auto bits = bitsOfDouble(value);
    const bool negativeValue = (bits >> 63) != 0;
    const auto exponentField = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & kDoubleFractionMask;
    if (exponentField == 0x7FF) {
        // Infinity, or a not-a-number with its payload kept and made quiet, as the unit loads it.
        const std::uint64_t payload = fraction << 11;
        *this = fromBits(negativeValue, kMaxBiased,
                         kIntegerBit | (fraction != 0 ? payload | kQuietBit : 0u));
        return;
    }
    if (exponentField == 0) {
        if (fraction == 0) {
            *this = makeZero(negativeValue);
            return;
        }
        const int shift = std::countl_zero(fraction);
        *this = fromBits(negativeValue,
                         static_cast<std::uint16_t>(1 - kDoubleBias + kBias + 11 - shift),
                         fraction << shift);
        return;
    }
    *this = fromBits(negativeValue, static_cast<std::uint16_t>(exponentField - kDoubleBias + kBias),
                     kIntegerBit | (fraction << 11));
}

SoftExtended::SoftExtended(std::uint64_t value) {
    if (value == 0)
        return;
    const int shift = std::countl_zero(value);
    *this = fromBits(false, static_cast<std::uint16_t>(63 - shift + kBias), value << shift);
}

SoftExtended::SoftExtended(std::int64_t value) {
    // The magnitude of the most negative value, 2^63, still fits in the unsigned type.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *this = SoftExtended(magnitude);
    if (value < 0)
        *this = -*this;
}

SoftExtended SoftExtended::fromUnsigned128(std::uint64_t high, std::uint64_t low) {
    const U128 m{high, low};
    if (isZero(m))
        return {};
    return normalizeAndRound(false, 127, m);
}

SoftExtended::operator double() const {
    if (isNaN(*this)) {
        const SoftExtended q = quieted(*this);
        return doubleFromBits(q.negative(), 0x7FF, (q.significand() >> 11) & kDoubleFractionMask);
    }
    if (isInfinity(*this))
        return doubleFromBits(negative(), 0x7FF, 0);
    if (isZero(*this))
        return doubleFromBits(negative(), 0, 0);
    return roundToDouble(unpack(*this));
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return addSigned(a, b);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b))
        return propagateNaN(a, b);
    return addSigned(a, -b);
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b))
        return propagateNaN(a, b);
    const bool negative = a.negative() != b.negative();
    if (isInfinity(a) || isInfinity(b)) {
        if (isZero(a) || isZero(b))
            return indefinite();
        return makeInfinity(negative);
    }
    if (isZero(a) || isZero(b))
        return makeZero(negative);
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    const U128 product = multiply(ua.significand, ub.significand);
    return normalizeAndRound(negative, ua.exponent + ub.exponent + 1, product);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b))
        return propagateNaN(a, b);
    const bool negative = a.negative() != b.negative();
    if (isInfinity(a))
        return isInfinity(b) ? indefinite() : makeInfinity(negative);
    if (isInfinity(b))
        return makeZero(negative);
    if (isZero(b))
        return isZero(a) ? indefinite() : makeInfinity(negative);
    if (isZero(a))
        return makeZero(negative);
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    // A quotient of 64 bits with its top bit set: the dividend shifted so that it is.
    const bool dividendSmaller = ua.significand < ub.significand;
    const U128 dividend =
        dividendSmaller ? U128{ua.significand, 0} : shiftRightSticky({ua.significand, 0}, 1);
    const auto [quotient, remainder] = divide(dividend, ub.significand);
    const int exponent = ua.exponent - ub.exponent - (dividendSmaller ? 1 : 0);
    return roundToExtended(negative, exponent,
                           {quotient, belowQuotient(remainder, ub.significand)});
}

SoftExtended sqrt(SoftExtended x) {
    if (isNaN(x))
        return quieted(x);
    if (isZero(x))
        return x;
    if (x.negative())
        return indefinite();
    if (isInfinity(x))
        return x;
    const Unpacked u = unpack(x);
    // The radicand significand * 2^shift lies in [2^126, 2^128) with an even exponent left over,
    // so its whole-number root has 64 bits.
    const int shift = (u.exponent & 1) != 0 ? 64 : 63;
    const U128 radicand = shiftLeft({0, u.significand}, shift);
    const auto [root, remainder] = wholeSquareRoot(radicand);
    // The exact root lies above root + 1/2 exactly when the remainder exceeds root; it is never
    // exactly half way, since the radicand is a whole number.
    std::uint64_t below = 0;
    if (remainder.high != 0 || remainder.low > root)
        below = kHalf | 1u;
    else if (!isZero(remainder))
        below = 1;
    // The root is root * 2^((exponent - 63 - shift) / 2), an exact halving: the sum is even.
    return roundToExtended(false, (u.exponent - 63 - shift) / 2 + 63, {root, below});
}

std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    if (isNaN(a) || isNaN(b))
        return std::partial_ordering::unordered;
    if (isZero(a) && isZero(b))
        return std::partial_ordering::equivalent;
    if (a.negative() != b.negative())
        return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
    const Unpacked ua = unpack(a);
    const Unpacked ub = unpack(b);
    const int exponentA = ua.significand == 0 ? -100000 : ua.exponent;
    const int exponentB = ub.significand == 0 ? -100000 : ub.exponent;
    if (exponentA == exponentB && ua.significand == ub.significand)
        return std::partial_ordering::equivalent;
    const bool aBelow =
        exponentA != exponentB ? exponentA < exponentB : ua.significand < ub.significand;
    return aBelow != a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
}

} // namespace detector
