// The exponential and logarithm functions of long double for WebAssembly, where long double is
// IEEE binary128 and emscripten's C library computes expl, expm1l, logl, log1pl and powl only to
// double precision (it calls the double functions). Boost's double functions work in long double
// wherever it is wider than double, so with the library's versions the theory and the intervals
// would lose most of that accuracy and differ from other processors by many units in the last
// place. Defined here, these take the library's place when the program is linked.
//
// Each works in binary128 arithmetic (exact to its last bit in software) and is accurate to about
// 100 bits, far beyond the 64 bits of the x87 functions that compute the same values on x86-64.
#include <cfloat>
#include <cmath>
#include <limits>

static_assert(LDBL_MANT_DIG == 113, "these functions are written for binary128");

namespace {

using Wide = long double;

// ln 2 in two parts: the first with 97 bits, so that k times it is exact for every |k| < 2^16.
constexpr Wide kLn2High = 0x1.62e42fefa39ef35793c76730p-1L;
constexpr Wide kLn2Low = 0x1.f97b57a079a193394c5b16c5068cp-103L;
constexpr Wide kInverseLn2 = 0x1.71547652b82fe1777d0ffda0d23ap0L;

// Largest and smallest arguments whose exponential is finite and nonzero in binary128.
constexpr Wide kExpOverflow = 11356.523406294143949491931077970765L;
constexpr Wide kExpUnderflow = -11433.462743336297878837243843452621L;

// Terms of the Taylor series of e^r − 1 for |r| ≤ ln 2 / 2, where the 30th term is below 2^-113.
constexpr int kTaylorTerms = 30;

// e^r − 1 for |r| ≤ ln 2 / 2 by Horner's rule: r (1 + r/2 (1 + r/3 (1 + …))).
Wide expMinusOneNearZero(Wide r) {
    Wide sum = 1;
    for (int n = kTaylorTerms; n >= 2; --n)
        sum = 1 + r / n * sum;
    return r * sum;
}

// e^x as 2^k e^r with r = x − k ln 2, |r| ≤ ln 2 / 2 (about).
Wide exponential(Wide x, bool minusOne) {
    const Wide k = std::nearbyint(x * kInverseLn2);
    const Wide r = (x - k * kLn2High) - k * kLn2Low;
    const Wide power = expMinusOneNearZero(r);
    if (minusOne)
        return std::ldexp(power + 1, static_cast<int>(k)) - 1;
    return std::ldexp(power + 1, static_cast<int>(k));
}

// log m for m in [√½, √2): 2 atanh s with s = (m − 1)/(m + 1), |s| ≤ 0.172, whose series
// s + s³/3 + s⁵/5 + … reaches 2^-113 by its 24th term.
Wide logNearOne(Wide m) {
    const Wide f = m - 1; // exact for m in [½, 2]
    const Wide s = f / (2 + f);
    const Wide s2 = s * s;
    Wide sum = 0;
    for (int n = 24; n >= 1; --n)
        sum = 1 / Wide(2 * n + 1) + s2 * sum;
    return 2 * s + 2 * s * s2 * sum;
}

} // namespace

extern "C" {

long double expl(long double x) {
    if (std::isnan(x))
        return x;
    if (x > kExpOverflow)
        return std::numeric_limits<Wide>::infinity();
    if (x < kExpUnderflow)
        return 0;
    return exponential(x, false);
}

long double expm1l(long double x) {
    if (std::isnan(x))
        return x;
    if (std::fabs(x) <= kLn2High / 2)
        return x == 0 ? x : expMinusOneNearZero(x);
    if (x > kExpOverflow)
        return std::numeric_limits<Wide>::infinity();
    if (x < -80) // e^x is below 2^-115: the result is −1 to the last bit
        return -1;
    return exponential(x, true);
}

long double logl(long double x) {
    if (std::isnan(x) || x == std::numeric_limits<Wide>::infinity())
        return x;
    if (x == 0)
        return -std::numeric_limits<Wide>::infinity();
    if (x < 0)
        return std::numeric_limits<Wide>::quiet_NaN();
    int exponent = 0;
    Wide m = std::frexp(x, &exponent);              // x = m 2^exponent, m in [½, 1)
    if (m < 0x1.6a09e667f3bcc908b2fb1366ea95p-1L) { // √½
        m *= 2;
        --exponent;
    }
    const Wide e = exponent;
    return e * kLn2High + (e * kLn2Low + logNearOne(m));
}

long double log1pl(long double x) {
    if (std::isnan(x))
        return x;
    if (x == -1)
        return -std::numeric_limits<Wide>::infinity();
    if (x < -1)
        return std::numeric_limits<Wide>::quiet_NaN();
    const Wide u = 1 + x;
    if (u == 1)
        return x;
    // u − 1 is exact; log u / (u − 1) varies slowly, so the rounding of 1 + x cancels out.
    return logl(u) * (x / (u - 1));
}

long double powl(long double x, long double y) {
    if (y == 0 || x == 1)
        return 1;
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    const bool integerY = std::nearbyint(y) == y;
    const bool oddY = integerY && std::fabs(y) < 0x1p113L && std::fmod(y, 2) != 0;
    if (x < 0 || (x == 0 && std::signbit(x))) {
        if (!integerY && x != 0)
            return std::numeric_limits<Wide>::quiet_NaN();
        const Wide magnitude = powl(-x, y);
        return oddY ? -magnitude : magnitude;
    }
    if (x == 0)
        return y < 0 ? std::numeric_limits<Wide>::infinity() : 0;
    if (std::isinf(y)) {
        if (x < 1)
            return y < 0 ? std::numeric_limits<Wide>::infinity() : 0;
        return y < 0 ? 0 : std::numeric_limits<Wide>::infinity();
    }
    if (std::isinf(x))
        return y < 0 ? 0 : std::numeric_limits<Wide>::infinity();
    return expl(y * logl(x));
}

} // extern "C"
