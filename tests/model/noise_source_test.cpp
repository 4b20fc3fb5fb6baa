/*
 * Pins NoiseSource to fixed values and to the half-word generator of reference_model.h, which
 * seeds the state to (seed × 22695477 + 1) mod 2^32 and returns bits 32 to 62 of each new state.
 * Noise draws its terms from RandomNext, and the tests read and set the 64-bit state directly
 * through state and setState to check how many steps each sample takes.
 */
#include "model/noise_source.h"
#include "reference_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using detector::NoiseSource;

// One seed's expected state after RandomSeed and its first three RandomNext results.
struct SeedCase {
    std::uint32_t seed;
    std::uint64_t stateAfterSeeding;
    std::int32_t next[3];
};

// The state after seeding, (seed * 22695477 + 1) mod 2^32, and the first outputs, bits 32 to 62
// of the state after each step, worked out by hand for the two smallest seeds.
TEST(NoiseSource, FirstValuesOfSeedsZeroAndOne) {
    const SeedCase cases[] = {
        {0, 1, {346, 13854878, 1621890440}},
        {1, 22695478, {1410184549, 672584604, 1915668986}},
    };
    for (const auto& c : cases) {
        NoiseSource source;
        source.RandomSeed(c.seed);
        EXPECT_EQ(source.state(), c.stateAfterSeeding) << "seed " << c.seed;
        for (std::int32_t expected : c.next)
            EXPECT_EQ(source.RandomNext(), expected) << "seed " << c.seed;
    }
}

// Seed 1 leaves the state 22695478, as the case above shows, so a default-constructed source
// starts there.
TEST(NoiseSource, UnseededStateIsThatOfSeedOne) {
    NoiseSource unseeded;
    NoiseSource seeded;
    seeded.RandomSeed(1);
    EXPECT_EQ(unseeded.state(), seeded.state());
}

TEST(NoiseSource, MatchesTheHalfWordGeneratorAndUsesTheHighBits) {
    // The largest seed makes the seeding product wrap modulo 2^32 in both generators.
    for (std::uint32_t seed : {0u, 7u, 123456789u, 4294967295u}) {
        NoiseSource source;
        source.RandomSeed(seed);
        yardstick::Generator halves;
        halves.seed(seed);
        for (int i = 0; i < 100000; ++i) {
            const std::int32_t v = source.RandomNext();
            ASSERT_EQ(std::uint32_t(v), halves.next()) << "seed " << seed << " step " << i;
            // Bit 63 of the state is masked off, so no output is negative.
            ASSERT_GE(v, 0);
        }
        // Equal full states after 100000 steps also cover the low half of the state, which the
        // outputs never show.
        EXPECT_EQ(source.state(), halves.state());
    }
}

TEST(NoiseSource, FirstSamplesOfSeedZero) {
    NoiseSource source;
    source.RandomSeed(0);
    const double expected[] = {0.493935299862, 0.492224101452, -0.309444069583};
    for (double e : expected)
        EXPECT_NEAR(static_cast<double>(source.Noise(1.0)), e, 5e-13);

    NoiseSource remainders;
    remainders.RandomSeed(0);
    // The first outputs for seed 0 taken modulo 100000, for example 13854878 gives 54878: the
    // remainders the samples above are built from.
    for (std::int32_t r : {346, 54878, 90440, 82396})
        EXPECT_EQ(remainders.RandomNext() % 100000, r);
}

// The scale with a 64-bit significand turns every remainder into the double nearest r/100000.
TEST(NoiseSource, ScaledRemainderIsTheNearestDoubleForEveryRemainder) {
    int plainDoubleDiffers = 0;
    for (int r = 0; r < 100000; ++r) {
        const double u =
            detector::toDouble(static_cast<detector::Extended>(r) * detector::kExtendedScale);
        ASSERT_EQ(u, r / 100000.0) << "r = " << r;
        plainDoubleDiffers += (r * 1e-5 != u);
    }
    // Guard the point of the exercise: plain double scaling would be wrong here.
    EXPECT_GT(plainDoubleDiffers, 50000);
}

TEST(NoiseSource, GainScalesExactlyAndNeverTouchesTheGenerator) {
    NoiseSource a, b, zero;
    a.RandomSeed(99);
    b.RandomSeed(99);
    zero.RandomSeed(99);
    for (int i = 0; i < 1000; ++i) {
        const double k = 0.37 * (i + 1);
        // a and b are seeded alike and draw the same number of steps, so doubling the gain must
        // double the sample exactly.
        ASSERT_EQ(b.Noise(2 * k), detector::Extended(2.0) * a.Noise(k));
        const std::uint64_t before = zero.state();
        ASSERT_EQ(zero.Noise(0.0), detector::Extended(0.0));
        // Replays 24 plain steps from the state before the zero-gain sample, so the state
        // comparison shows that a zero gain still draws all 24 terms.
        NoiseSource stepped;
        stepped.setState(before);
        for (int step = 0; step < 24; ++step)
            stepped.RandomNext();
        ASSERT_EQ(zero.state(), stepped.state());
        // zero and a started from the same seed and take the same steps each round, so they stay
        // in step.
        ASSERT_EQ(zero.state(), a.state());
    }
}

TEST(NoiseSource, SamplesStayWithinTheirBounds) {
    NoiseSource source;
    source.RandomSeed(2024);
    for (int i = 0; i < 200000; ++i) {
        const double x = static_cast<double>(source.Noise(1.0));
        // Each term lies between -0.5 and 0.49999, so the 24-term sum lies between -12 and
        // 11.99976 and the bounds are about those ends over sqrt 2: 11.99976 / 1.41421356 ≈
        // 8.48511.
        ASSERT_GE(x, -8.48528);
        ASSERT_LE(x, 8.48512);
    }
}

} // namespace
