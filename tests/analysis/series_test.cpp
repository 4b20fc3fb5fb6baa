/*
 * Checks how sorted trial outputs become rows. countAbove is tested on NaNs and signed zeros.
 * thresholdSeries is compared with the model's own count at each threshold, drawn from the same
 * seed. rocSeries pairs false alarms and detections, and gainSeries gives each gain its own count.
 * Each row is checked for its estimate, Clopper–Pearson ends and theory. Inputs of unequal length
 * must throw invalid_argument.
 */
#include "analysis/series.h"

#include "analysis/intervals.h"
#include "analysis/theory.h"

#include "model/detector_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using namespace detector::analysis;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The last filter output of each trial of one counting measurement.
std::vector<double> trialOutputs(detector::DetectorModel& model, bool signalOn) {
    // One slot per trial. The row checks below expect 1000 of them for a freshly seeded model.
    std::vector<double> outputs(static_cast<std::size_t>(model.FTrialCount));
    model.lastOutputs(signalOn, outputs);
    return outputs;
}

TEST(CountAbove, CountsStrictlyAboveAndNeverANaN) {
    std::vector<double> outputs{3.0, kNaN, -0.0, 1.0, 1.0, 2.0, kNaN, -4.0, 0.0};
    sortOutputs(outputs);
    struct Case {
        double threshold;
        std::int64_t count;
    };
    // After sorting, seven values are not NaN: -4, -0, 0, 1, 1, 2 and 3. H = -5 counts all seven,
    // and H = -4 counts six, since only values strictly above count. H = 0 and H = -0 both count
    // four, because neither zero is above the other. H = 3 counts none, and a NaN threshold counts
    // nothing.
    for (const Case c : {Case{-5.0, 7}, Case{-4.0, 6}, Case{0.0, 4}, Case{-0.0, 4}, Case{0.5, 4},
                         Case{1.0, 2}, Case{2.9, 1}, Case{3.0, 0}, Case{kNaN, 0}})
        EXPECT_EQ(countAbove(outputs, c.threshold), c.count) << "H = " << c.threshold;
}

struct SeriesCase {
    double gain;
    bool signalOn;
    std::uint32_t seed;
};

void PrintTo(const SeriesCase& c, std::ostream* out) {
    *out << (c.signalOn ? "detection" : "false alarm") << " at K = " << c.gain << ", seed "
         << c.seed;
}

class ThresholdSeries : public ::testing::TestWithParam<SeriesCase> {};

// One measurement's trial outputs counted at many thresholds give, at each, the count the model
// itself returns from the same seed; a threshold equal to one of the outputs included.
TEST_P(ThresholdSeries, RowsEqualSingleMeasurements) {
    const SeriesCase c = GetParam();
    // outputs[17] and outputs[400] serve as thresholds, so some threshold equals an output exactly
    // and the strict comparison is exercised.
    detector::DetectorModel drawing(c.seed);
    drawing.FGain = c.gain;
    std::vector<double> outputs = trialOutputs(drawing, c.signalOn);
    const std::vector<double> thresholds{-1e9,         0.0,   outputs[17], 25.0,
                                         outputs[400], 100.0, 130.0,       1e9};

    const std::vector<CountRow> rows = thresholdSeries(outputs, c.gain, c.signalOn, thresholds);

    ASSERT_EQ(rows.size(), thresholds.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A fresh model with the same seed draws the same trials as the one above. That is what
        // lets its single count match the row.
        detector::DetectorModel single(c.seed);
        single.FGain = c.gain;
        single.FThreshold = thresholds[i];
        const std::int32_t count =
            c.signalOn ? single.CountDetections() : single.CountFalseAlarms();
        const CountRow& row = rows[i];
        EXPECT_EQ(row.count, count) << "H = " << thresholds[i];
        EXPECT_EQ(row.trials, 1000);
        EXPECT_EQ(row.threshold, thresholds[i]);
        EXPECT_EQ(row.gain, c.gain);
        // Both sides use the same expression, so the values are expected to match bit for bit.
        EXPECT_EQ(row.estimate, count / 1000.0);
        const Interval interval = clopperPearson(count, 1000);
        EXPECT_EQ(row.low, interval.low);
        EXPECT_EQ(row.high, interval.high);
        // exceedProbability chooses the detection or false-alarm theory by signalOn.
        EXPECT_EQ(row.theory, exceedProbability(c.gain, thresholds[i], c.signalOn));
    }
}

// Covers a false-alarm case, a detection case and a much larger gain, each from a different seed.
INSTANTIATE_TEST_SUITE_P(BothCountingSetups, ThresholdSeries,
                         ::testing::Values(SeriesCase{1.0, false, 0}, SeriesCase{1.0, true, 9},
                                           SeriesCase{12.5, true, 2024}));

TEST(RocSeries, PairsFalseAlarmsAndDetectionsAtEachThreshold) {
    // The outputs are given unsorted. At H = 0, noise has 5, 30 and 2 above, which is 3, and
    // signal has all 4. At H = 30, noise has none, because 30 is not above 30, and signal has 3.
    // At H = 100, signal has 120 and 101, which is 2.
    std::vector<double> noise{-1.0, 5.0, 30.0, 2.0};
    std::vector<double> signal{120.0, 90.0, 101.0, 30.0};
    const std::vector<double> thresholds{0.0, 30.0, 100.0};
    const std::vector<RocRow> rows = rocSeries(noise, signal, 2.0, thresholds);
    ASSERT_EQ(rows.size(), 3u);
    struct Want {
        std::int64_t falseAlarms;
        std::int64_t detections;
    };
    const Want want[] = {{3, 4}, {0, 3}, {0, 2}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].threshold, thresholds[i]);
        EXPECT_EQ(rows[i].gain, 2.0);
        EXPECT_EQ(rows[i].trials, 4);
        EXPECT_EQ(rows[i].falseAlarms, want[i].falseAlarms) << "H = " << thresholds[i];
        EXPECT_EQ(rows[i].detections, want[i].detections) << "H = " << thresholds[i];
        EXPECT_EQ(rows[i].pfa, want[i].falseAlarms / 4.0);
        EXPECT_EQ(rows[i].pd, want[i].detections / 4.0);
        EXPECT_EQ(rows[i].pfaHigh, clopperPearson(want[i].falseAlarms, 4).high);
        EXPECT_EQ(rows[i].pdLow, clopperPearson(want[i].detections, 4).low);
        EXPECT_EQ(rows[i].pfaTheory, falseAlarmProbability(2.0, thresholds[i]));
        EXPECT_EQ(rows[i].pdTheory, detectionProbability(2.0, thresholds[i]));
    }
    std::vector<double> shorter{1.0};
    // A signal list shorter than the noise list cannot be paired trial by trial.
    EXPECT_THROW(rocSeries(noise, shorter, 2.0, thresholds), std::invalid_argument);
}

TEST(GainSeries, EachGainWithItsOwnCountAndTheory) {
    // At K = 0 a false alarm is impossible in theory. At K = 10, 1400 of 2000 trials gives an
    // estimate of 0.7.
    const std::vector<double> gains{0.0, 1.0, 10.0};
    const std::vector<std::int64_t> counts{0, 6, 1400};
    const std::vector<double> thresholds(gains.size(), 25.0);
    const std::vector<CountRow> rows = gainSeries(gains, counts, thresholds, 2000, false);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].gain, gains[i]);
        EXPECT_EQ(rows[i].threshold, 25.0);
        EXPECT_EQ(rows[i].trials, 2000);
        EXPECT_EQ(rows[i].count, counts[i]);
        EXPECT_EQ(rows[i].estimate, counts[i] / 2000.0);
        EXPECT_EQ(rows[i].theory, falseAlarmProbability(gains[i], 25.0));
    }
    // With a count of 0, the lower Clopper–Pearson end is exactly 0.
    EXPECT_EQ(rows[0].low, 0.0);
    EXPECT_EQ(rows[0].theory, 0.0);
    const std::vector<std::int64_t> tooFew{1};
    // One count for three gains is refused rather than paired in part.
    EXPECT_THROW(gainSeries(gains, tooFew, thresholds, 2000, false), std::invalid_argument);
}

} // namespace
