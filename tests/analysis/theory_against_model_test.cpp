// The theory of the bench against long runs of the model from fixed seeds.
#include "analysis/intervals.h"
#include "analysis/theory.h"

#include "model/detector_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using namespace detector::analysis;

struct VarianceRun {
    double gain;
    std::uint32_t seed;
};

void PrintTo(const VarianceRun& run, std::ostream* out) {
    *out << "K = " << run.gain << ", seed " << run.seed;
}

class VarianceReadings : public ::testing::TestWithParam<VarianceRun> {};

// A few hundred independent readings: each starts from a reset filter with a fresh warm-up.
// Their mean lies within three standard errors of the expected reading and their spread within
// 15 % of the theory's, which counts the correlation of overlapping outputs (ignoring it would
// predict a spread 8 times too small); about 95 % of them fall within the predicted range.
TEST_P(VarianceReadings, AgreeWithTheTheory) {
    constexpr int kReadings = 250;
    detector::DetectorModel model(GetParam().seed);
    model.FGain = GetParam().gain;
    std::vector<double> readings;
    for (int i = 0; i < kReadings; ++i)
        readings.push_back(model.MeasureVariance());

    double sum = 0.0;
    for (double r : readings)
        sum += r;
    const double mean = sum / kReadings;
    double squares = 0.0;
    for (double r : readings)
        squares += (r - mean) * (r - mean);
    const double spread = std::sqrt(squares / (kReadings - 1));

    const double sd = varianceReadingSd(model.FGain);
    EXPECT_NEAR(mean, expectedVarianceReading(model.FGain), 3 * sd / std::sqrt(kReadings));
    EXPECT_NEAR(spread / sd, 1.0, 0.15);

    const Interval range = varianceReadingRange(model.FGain);
    int inside = 0;
    for (double r : readings)
        inside += range.low <= r && r <= range.high ? 1 : 0;
    // 95 % of 250 is 237.5 with a binomial spread of 3.4.
    EXPECT_NEAR(inside, 237.5, 10.5) << "range " << range.low << " to " << range.high;
}

INSTANTIATE_TEST_SUITE_P(TwoGains, VarianceReadings,
                         ::testing::Values(VarianceRun{1.0, 20240601}, VarianceRun{3.7, 77}));

struct CountRun {
    double gain;
    double threshold;
    bool signalOn;
    std::uint32_t seed;
};

void PrintTo(const CountRun& run, std::ostream* out) {
    *out << (run.signalOn ? "detection" : "false alarm") << " at K = " << run.gain
         << ", H = " << run.threshold << ", seed " << run.seed;
}

class PooledCounts : public ::testing::TestWithParam<CountRun> {};

// Twenty measurements of 1000 trials pooled: the exact 95 % interval of the pooled estimate
// holds the probability by the normal tail.
TEST_P(PooledCounts, HoldTheTheoryInTheirInterval) {
    constexpr int kMeasurements = 20;
    const CountRun run = GetParam();
    detector::DetectorModel model(run.seed);
    model.FGain = run.gain;
    model.FThreshold = run.threshold;
    std::int64_t count = 0;
    for (int i = 0; i < kMeasurements; ++i)
        count += run.signalOn ? model.CountDetections() : model.CountFalseAlarms();
    const std::int64_t trials = std::int64_t{kMeasurements} * model.FTrialCount;
    const Interval interval = clopperPearson(count, trials);
    const double theory = exceedProbability(run.gain, run.threshold, run.signalOn);
    EXPECT_LE(interval.low, theory) << count << " of " << trials;
    EXPECT_GE(interval.high, theory) << count << " of " << trials;
}

INSTANTIATE_TEST_SUITE_P(SeveralSettings, PooledCounts,
                         ::testing::Values(CountRun{1.0, 25.0, false, 11},      // Pfa 0.0062
                                           CountRun{1.0, 15.0, false, 12},      // Pfa 0.067
                                           CountRun{4.0, 80.0, false, 13},      // Pfa 0.023
                                           CountRun{1.0, 100.0, true, 14},      // Pd 0.50
                                           CountRun{10.0, 150.0, true, 15},     // Pd 0.31
                                           CountRun{5.0, 20.0, true, 16},       // Pd 0.95
                                           CountRun{1e-200, 100.0, true, 17})); // Pd 0

} // namespace
