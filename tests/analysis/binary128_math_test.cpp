/*
 * Checks expl, logl, log1pl, expm1l and powl on long double against tabled values to a relative
 * 2^-100. The inputs include results as large as 2^16383 and as small as 2^-15870, arguments near
 * zero for log1pl and expm1l, and powl with large exponents. The last part covers powl's sign, NaN
 * and pole results.
 */
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The exponential and logarithm of long double that the analysis links in WebAssembly, against
// values computed to 300 bits and rounded to binary128: each within 2^-100 of its value, far
// closer than the 64 bits that the same values have on x86-64.
bool closeEnough(long double got, long double want) {
    // The bound is relative, so it scales with the result. For expl(100), near 2^144, a difference
    // of up to 2^44 passes. A NaN result fails, because the comparison is then false.
    return std::fabs(got - want) <= 0x1p-100L * std::fabs(want);
}

TEST(Binary128Math, ExponentialsAndLogarithmsKeepAHundredBits) {
    struct Case {
        const char* what;
        // Each case carries the function it tests, so expl, logl, log1pl and expm1l share one
        // table and one loop.
        long double (*function)(long double);
        long double x;
        long double expected;
    };
    // Each literal has 28 hex digits after the point, the 112 fraction bits of binary128, so every
    // input and expected value is exact in that format. A label names the decimal that the input
    // was rounded from. For "logl(1 + 2^-60)", ln(1 + e) ≈ e - e²/2 gives 2^-60 - 2^-121, which is
    // the all-ones fraction shown. That value lies 2^-61 away from 2^-60 in relative terms, so the
    // bound tells the two apart. "log1pl(3)" is ln 4, the digits of "logl(2)" one binade up.
    const Case cases[] = {
        {"expl(1)", expl, 0x1.0000000000000000000000000000p0L, 0x1.5bf0a8b1457695355fb8ac404e7ap1L},
        {"expl(-1)", expl, -0x1.0000000000000000000000000000p0L,
         0x1.78b56362cef37c6aeb7b1e0a4154p-2L},
        {"expl(0.5)", expl, 0x1.0000000000000000000000000000p-1L,
         0x1.a61298e1e069bc972dfefab6df34p0L},
        {"expl(1e-10)", expl, 0x1.b7cdfd9d7bdbab7d6ae6881cb511p-34L,
         0x1.000000006df37f6776938bebf05dp0L},
        {"expl(100)", expl, 0x1.9000000000000000000000000000p6L,
         0x1.3494a9b171bf4acc225093322428p144L},
        {"expl(-100)", expl, -0x1.9000000000000000000000000000p6L,
         0x1.a8c1f14e2af5caf3dd91375c74fdp-145L},
        {"expl(11356)", expl, 0x1.62e0000000000000000000000000p13L,
         0x1.2f5c036bda9471f881247e0e3df7p16383L},
        {"expl(-11000)", expl, -0x1.57c0000000000000000000000000p13L,
         0x1.475178a6f484f81d779d989fa7d2p-15870L},
        {"expl(0.34)", expl, 0x1.5c28f5c28f5c28f5c28f5c28f5c3p-2L,
         0x1.67aaa532108bd34ad25e994345d0p0L},
        {"expl(-0.35)", expl, -0x1.6666666666666666666666666666p-2L,
         0x1.68cce09671f70f3e6989cb533e1fp-1L},
        {"expl(20.5)", expl, 0x1.4800000000000000000000000000p4L,
         0x1.7d6c4f0bcdd5c756f07fbcaa0a7dp29L},
        {"logl(2)", logl, 0x1.0000000000000000000000000000p1L,
         0x1.62e42fefa39ef35793c7673007e6p-1L},
        {"logl(0.5)", logl, 0x1.0000000000000000000000000000p-1L,
         -0x1.62e42fefa39ef35793c7673007e6p-1L},
        {"logl(10)", logl, 0x1.4000000000000000000000000000p3L,
         0x1.26bb1bbb5551582dd4adac5705a6p1L},
        {"logl(1e-300)", logl, 0x1.56e1fc2f8f358d94db7ac6149156p-997L,
         -0x1.5963447f87fb5355b53b85f5fa9fp9L},
        {"logl(0.7)", logl, 0x1.6666666666666666666666666666p-1L,
         -0x1.6d3c324e13f4ec52cb1b077b94c2p-2L},
        {"logl(1.4142)", logl, 0x1.6a0902de00d1b71758e219652bd4p0L,
         0x1.62e1ac5b1d18216a69ee91418c8cp-2L},
        {"logl(123456789)", logl, 0x1.d6f3454000000000000000000000p26L,
         0x1.2a1a38bd05409f0ff81cfe6aea56p4L},
        {"logl(1 + 2^-60)", logl, 0x1.0000000000000010000000000000p0L,
         0x1.fffffffffffffff0000000000000p-61L},
        {"log1pl(1e-30)", log1pl, 0x1.4484bfeebc29f863424b06f3529ap-100L,
         0x1.4484bfeebc29f863424b06f345bfp-100L},
        {"log1pl(-0.5)", log1pl, -0x1.0000000000000000000000000000p-1L,
         -0x1.62e42fefa39ef35793c7673007e6p-1L},
        {"log1pl(3)", log1pl, 0x1.8000000000000000000000000000p1L,
         0x1.62e42fefa39ef35793c7673007e6p0L},
        {"log1pl(1e-5)", log1pl, 0x1.4f8b588e368f08461f9f01b866e4p-17L,
         0x1.4f8aea9ae731660508f9bd4f3de6p-17L},
        {"log1pl(-0.999)", log1pl, -0x1.ff7ced916872b020c49ba5e353f8p-1L,
         -0x1.ba18a998fffa0444bf0482828891p2L},
        {"expm1l(1e-20)", expm1l, 0x1.79ca10c9242235d511e976394d7ap-67L,
         0x1.79ca10c9242235d534c1c2883c29p-67L},
        {"expm1l(0.3)", expm1l, 0x1.3333333333333333333333333333p-2L,
         0x1.6641632306a56916ea9f851e4da3p-2L},
        {"expm1l(-0.3)", expm1l, -0x1.3333333333333333333333333333p-2L,
         -0x1.0966f2c7907f62e41a5929d1a070p-2L},
        {"expm1l(1)", expm1l, 0x1.0000000000000000000000000000p0L,
         0x1.b7e151628aed2a6abf7158809cf5p0L},
        {"expm1l(-10)", expm1l, -0x1.4000000000000000000000000000p3L,
         -0x1.fffa0ca192a6e0d958e936e2abdap-1L},
        {"expm1l(50)", expm1l, 0x1.9000000000000000000000000000p5L,
         0x1.19103e4080b45664d6740cf8c5d9p72L},
    };
    // EXPECT_TRUE goes on after a failure, so every case that misses is reported under its label.
    for (const Case& c : cases)
        EXPECT_TRUE(closeEnough(c.function(c.x), c.expected)) << c.what;
}

TEST(Binary128Math, PowerKeepsAHundredBits) {
    struct Case {
        const char* what;
        long double x;
        long double y;
        long double expected;
    };
    // In powl(0.999, 12345.5) and powl(1e-5, 40.5), y·ln x is about -12.35 and -466.3, so any
    // relative error in ln x grows by that factor in the result. The results lie near 2^-18 and
    // 2^-673.
    const Case cases[] = {
        {"powl(0.3, 7.25)", 0x1.3333333333333333333333333333p-2L,
         0x1.d000000000000000000000000000p2L, 0x1.536fd647f4b511d67e50e486654ap-13L},
        {"powl(2, 0.5)", 0x1.0000000000000000000000000000p1L, 0x1.0000000000000000000000000000p-1L,
         0x1.6a09e667f3bcc908b2fb1366ea95p0L},
        {"powl(10, -3)", 0x1.4000000000000000000000000000p3L, -0x1.8000000000000000000000000000p1L,
         0x1.0624dd2f1a9fbe76c8b439581062p-10L},
        {"powl(0.999, 12345.5)", 0x1.ff7ced916872b020c49ba5e353f8p-1L,
         0x1.81cc000000000000000000000000p13L, 0x1.2213f7502b00f4d3d530099d22efp-18L},
        {"powl(1e-5, 40.5)", 0x1.4f8b588e368f08461f9f01b866e4p-17L,
         0x1.4400000000000000000000000000p5L, 0x1.3d44c0d04b0b92545792a9de11cfp-673L},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(closeEnough(powl(c.x, c.y), c.expected)) << c.what;
    EXPECT_TRUE(closeEnough(powl(-2.0L, 3.0L), -8.0L)); // an odd power keeps the sign
    // A negative base with a non-integer exponent has no real result.
    EXPECT_TRUE(std::isnan(powl(-2.0L, 0.5L)));
    // +0 raised to the odd negative power -1 is a pole, and the result must be positive infinity,
    // which HUGE_VALL is under IEEE arithmetic.
    EXPECT_EQ(powl(0.0L, -1.0L), HUGE_VALL);
}

} // namespace
