#include "analysis/theory.h"

#include "model/detector_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace detector::analysis;

// The term moments a second way: the weight of a remainder counted from the values that leave it,
// (2^31 - 1 - r) / 100000 + 1, and raw power sums, which are exact integers in long double.
TEST(Theory, TermMomentsAgreeWithRawPowerSums) {
    const long double values = 2147483648.0L;
    long double sum1 = 0.0L;
    long double sum2 = 0.0L;
    for (std::int64_t r = 0; r < 100000; ++r) {
        const std::int64_t weight = (2147483647 - r) / 100000 + 1;
        sum1 += static_cast<long double>(weight * r);
        sum2 += static_cast<long double>(weight) * static_cast<long double>(r * r);
    }
    const long double meanR = sum1 / values;
    const long double varianceR = sum2 / values - meanR * meanR;
    const TermMoments& t = termMoments();
    EXPECT_NEAR(static_cast<double>(t.mean), static_cast<double>(meanR / 1e5L - 0.5L), 1e-17);
    EXPECT_NEAR(static_cast<double>(t.variance), static_cast<double>(varianceR / 1e10L), 1e-16);
}

// The rounded figures of the noise source, and the near-uniform shape: the central moments of a
// uniform grid of M points of spacing 1/M are (M^2 - 1) / 12M^2 and (M^2 - 1)(3M^2 - 7) / 240M^4.
TEST(Theory, SampleMomentsMatchThePublishedFigures) {
    const TermMoments& t = termMoments();
    EXPECT_NEAR(static_cast<double>(t.mean), -8.2e-6, 0.05e-6);
    EXPECT_NEAR(static_cast<double>(t.variance), 0.0833326, 0.00000005);
    const double m2 = 1e10;
    EXPECT_NEAR(static_cast<double>(t.fourth), (m2 - 1) * (3 * m2 - 7) / (240 * m2 * m2), 1e-6);
    EXPECT_LT(std::fabs(static_cast<double>(t.third)), 1e-6);

    const SampleCumulants s = sampleCumulants(1.0);
    EXPECT_NEAR(static_cast<double>(s.mean), -1.39e-4, 0.005e-4);
    EXPECT_NEAR(static_cast<double>(s.variance), 0.99999, 0.000005);
    EXPECT_NEAR(static_cast<double>(s.fourth), -0.05, 0.0001); // 24 terms of -1/120, times 1/4
}

TEST(Theory, MomentsScaleWithTheGain) {
    const SampleCumulants one = sampleCumulants(1.0);
    const SampleCumulants k = sampleCumulants(-3.0);
    EXPECT_NEAR(static_cast<double>(k.mean / one.mean), -3.0, 1e-15);
    EXPECT_NEAR(static_cast<double>(k.variance / one.variance), 9.0, 1e-14);
    EXPECT_NEAR(static_cast<double>(k.third / one.third), -27.0, 1e-13);
    EXPECT_NEAR(static_cast<double>(k.fourth / one.fourth), 81.0, 1e-13);
    EXPECT_NEAR(expectedVarianceReading(3.0) / expectedVarianceReading(1.0), 9.0, 1e-14);
    EXPECT_NEAR(varianceReadingSd(3.0) / varianceReadingSd(1.0), 9.0, 1e-12);
    // The pulse is added after the gain: it shifts the detection mean by 100 at every gain.
    EXPECT_NEAR(outputMean(3.0, true) - outputMean(3.0, false), 100.0, 1e-12);
}

TEST(Theory, OutputAndReadingAtUnitGain) {
    EXPECT_NEAR(outputMean(1.0, false), -0.0138899, 0.0000001);
    EXPECT_NEAR(outputMean(1.0, true), 99.9861101, 0.0000001);
    EXPECT_NEAR(outputSd(1.0), 9.999957, 0.000001);
    // 100 sigma^2 plus the square of the output's mean.
    EXPECT_NEAR(expectedVarianceReading(1.0), 99.999143 + 0.000193, 0.000001);
    // For Gaussian outputs of a 100-tap moving sum the variance of the mean of N squares is
    // 2 sigma_y^4 * sum over lags of (1 - |d|/100)^2 / N = 2 * 10^4 * 66.67 / 10^5 = 13.33:
    // about 8.2 times the standard deviation of 10^5 independent squares.
    EXPECT_NEAR(varianceReadingSd(1.0), std::sqrt(2e4 * 66.67 / 1e5), 0.002);
}

TEST(Theory, FalseAlarmThresholdInvertsTheTail) {
    struct Case {
        double gain;
        double probability;
    };
    for (const Case c : {Case{1.0, 0.001}, Case{1.0, 0.5}, Case{2.5, 1e-6}, Case{40.0, 0.3}}) {
        const double h = thresholdForFalseAlarm(c.gain, c.probability);
        EXPECT_NEAR(falseAlarmProbability(c.gain, h) / c.probability, 1.0, 1e-12)
            << "K = " << c.gain << ", Pfa = " << c.probability;
    }
    // 3.0902 standard deviations of 10 mV above a mean of -0.0139 mV.
    EXPECT_NEAR(thresholdForFalseAlarm(1.0, 0.001), 30.8883, 0.0001);
    EXPECT_THROW(thresholdForFalseAlarm(1.0, 0.0), std::invalid_argument);
    EXPECT_THROW(thresholdForFalseAlarm(1.0, 1.0), std::invalid_argument);
}

TEST(Theory, ProbabilitiesByTheNormalTail) {
    // H = 25 lies 2.5014 standard deviations above the mean: Q(2.5014) = 0.0061852.
    EXPECT_NEAR(falseAlarmProbability(1.0, 25.0), 0.0061852, 0.0000001);
    EXPECT_NEAR(falseAlarmProbability(1.0, outputMean(1.0, false)), 0.5, 1e-15);
    EXPECT_NEAR(detectionProbability(1.0, 25.0), 1.0, 1e-12);
    EXPECT_NEAR(detectionProbability(10.0, outputMean(10.0, true) + 100.0), 0.158654, 0.000002);
}

// With zero gain every output is exact: 0 with noise alone, 100 with the pulse, and the count
// is all or nothing, with an output equal to H not counted.
TEST(Theory, ZeroGainIsExact) {
    EXPECT_EQ(falseAlarmProbability(0.0, 0.0), 0.0);
    EXPECT_EQ(detectionProbability(0.0, 99.0), 1.0);
    EXPECT_EQ(detectionProbability(0.0, 100.0), 0.0);
    EXPECT_EQ(expectedVarianceReading(0.0), 0.0);
    const Interval range = varianceReadingRange(0.0);
    EXPECT_EQ(range.low, 0.0);
    EXPECT_EQ(range.high, 0.0);
    EXPECT_EQ(thresholdForFalseAlarm(0.0, 0.01), 0.0);
}

// A gain whose noise cannot move a pulse sample off 1 in a double leaves every output at exactly
// 100, as zero gain does; just above that gain the normal tail speaks again.
TEST(Theory, GainTooSmallToMoveThePulseIsExact) {
    EXPECT_EQ(detectionProbability(1e-200, 100.0), 0.0);
    EXPECT_EQ(detectionProbability(1e-200, 99.999), 1.0);
    EXPECT_EQ(detectionProbability(6.5e-18, 100.0), 0.0);
    EXPECT_NEAR(detectionProbability(6.6e-18, 100.0), 0.5, 1e-9);
    EXPECT_NEAR(falseAlarmProbability(1e-200, 0.0), 0.5, 1e-3);
}

TEST(Theory, VarianceRangeIsCentralAndAsWideAsTheSpread) {
    for (double gain : {1.0, 7.0}) {
        const double mean = expectedVarianceReading(gain);
        const double sd = varianceReadingSd(gain);
        const Interval range = varianceReadingRange(gain);
        // Nearly normal: about 1.96 standard deviations each side, the upper side a little
        // longer, as for any sum of squares.
        EXPECT_NEAR((range.high - range.low) / (2 * 1.96 * sd), 1.0, 0.01) << "K = " << gain;
        EXPECT_GT(range.high - mean, mean - range.low) << "K = " << gain;
        EXPECT_LT(range.high - mean, 1.1 * (mean - range.low)) << "K = " << gain;
    }
}

// The range scales with K^2 like the reading itself, down to gains whose reading is far below
// the smallest normal double, and a gain whose square of a spread underflows gives a range
// rather than an error.
TEST(Theory, VarianceRangeHoldsAtEveryGain) {
    const Interval unit = varianceReadingRange(1.0);
    const double unitMean = expectedVarianceReading(1.0);
    for (double gain : {1e-150, 1e-100, 1e-20, 1e-3, 1000.0}) {
        const double mean = expectedVarianceReading(gain);
        const Interval range = varianceReadingRange(gain);
        EXPECT_NEAR(range.low / mean, unit.low / unitMean, 1e-12) << "K = " << gain;
        EXPECT_NEAR(range.high / mean, unit.high / unitMean, 1e-12) << "K = " << gain;
    }
    for (double gain : {1e-155, 1e-160, 1e-161, 1e-162, 5e-324}) {
        const double mean = expectedVarianceReading(gain);
        const Interval range = varianceReadingRange(gain);
        EXPECT_LE(range.low, mean) << "K = " << gain;
        EXPECT_GE(range.high, mean) << "K = " << gain;
        EXPECT_TRUE(std::isfinite(range.high)) << "K = " << gain;
    }
}

} // namespace
