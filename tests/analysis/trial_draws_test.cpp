#include "analysis/trial_draws.h"

#include "model/detector_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace detector::analysis;

// The model is neither copied nor moved: each test seeds its own and sets it up here.
void setUp(detector::DetectorModel& model) {
    model.FGain = 2.0;
    model.FThreshold = 30.0;
}

// The runs drawn in one go equal the measurements' own outputs one after another, and the
// callback hears of every run in order.
TEST(TrialDraws, RunOutputsFollowTheModelAndReportEachRun) {
    detector::DetectorModel one(11);
    setUp(one);
    std::vector<double> expected;
    for (int run = 0; run < 3; ++run) {
        std::vector<double> outputs(static_cast<std::size_t>(one.FTrialCount));
        one.lastOutputs(true, outputs);
        expected.insert(expected.end(), outputs.begin(), outputs.end());
    }
    detector::DetectorModel all(11);
    setUp(all);
    std::vector<long> reported;
    const auto drawn = runOutputs(all, 3, true, [&](long done) {
        reported.push_back(done);
        return true;
    });
    ASSERT_TRUE(drawn);
    EXPECT_EQ(*drawn, expected);
    EXPECT_EQ(reported, (std::vector<long>{1, 2, 3}));
}

// The counts of each gain equal the counting measurements made one by one; progress runs over
// all gains.
TEST(TrialDraws, GainCountsEqualCountingMeasurements) {
    const std::vector<double> gains{0.5, 3.0};
    detector::DetectorModel one(4);
    setUp(one);
    std::vector<std::int64_t> expected;
    for (const double gain : gains) {
        one.FGain = gain;
        std::int64_t count = 0;
        for (int run = 0; run < 2; ++run)
            count += one.CountFalseAlarms();
        expected.push_back(count);
    }
    detector::DetectorModel all(4);
    setUp(all);
    long last = 0;
    const auto counts =
        gainCounts(all, gains, std::vector<double>(gains.size(), 30.0), 2, false, [&](long done) {
            last = done;
            return true;
        });
    ASSERT_TRUE(counts);
    EXPECT_EQ(*counts, expected);
    EXPECT_EQ(last, 4);
}

// Stopping at any run gives nothing, calls back no more after the stop, and a new drawing from
// the same seed gives what an uninterrupted one gives.
TEST(TrialDraws, StopGivesNothingAndARestartFromTheSeedGivesTheSameData) {
    detector::DetectorModel whole(21);
    setUp(whole);
    const auto expected = rocOutputs(whole, 3);
    ASSERT_TRUE(expected);
    for (long stopAt = 1; stopAt <= 6; ++stopAt) {
        detector::DetectorModel stopped(21);
        setUp(stopped);
        long calls = 0;
        EXPECT_FALSE(rocOutputs(stopped, 3, [&](long done) {
            ++calls;
            return done < stopAt;
        }));
        EXPECT_EQ(calls, stopAt);
        detector::DetectorModel again(21);
        setUp(again);
        const auto restarted = rocOutputs(again, 3, [](long) { return true; });
        ASSERT_TRUE(restarted);
        EXPECT_EQ(restarted->noise, expected->noise) << "stopped at run " << stopAt;
        EXPECT_EQ(restarted->signal, expected->signal) << "stopped at run " << stopAt;
    }
    detector::DetectorModel counting(21);
    setUp(counting);
    EXPECT_FALSE(gainCounts(counting, std::vector<double>{1.0, 2.0},
                            std::vector<double>{30.0, 30.0}, 2, true,
                            [](long done) { return done < 3; }));
}

// Several gains' series drawn in turn are each what drawSeries draws alone from the same seed;
// the callback counts on across them to the total, and a stop in the second gives nothing.
TEST(TrialDraws, SeriesInTurnEqualEachDrawnAlone) {
    SeriesRequest roc;
    roc.kind = SeriesKind::Roc;
    roc.seed = 5;
    roc.runs = 2;
    roc.gains = {2.0};
    roc.thresholds = {0.0, 30.0, 60.0};
    const std::vector<double> others{4.0, 0.5};
    const std::vector<SeriesRequest> requests = requestPerGain(roc, others);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(seriesRunCount(requests), 12);
    std::vector<long> reported;
    const auto sets = drawSeriesInTurn(requests, [&](long done) {
        reported.push_back(done);
        return true;
    });
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].gains, std::vector<double>{i == 0 ? 2.0 : others[i - 1]});
        EXPECT_EQ(requests[i].thresholds, roc.thresholds);
        const auto alone = drawSeries(requests[i]);
        ASSERT_TRUE(alone);
        ASSERT_EQ((*sets)[i].roc.size(), alone->roc.size());
        for (std::size_t row = 0; row < alone->roc.size(); ++row) {
            EXPECT_EQ((*sets)[i].roc[row].gain, alone->roc[row].gain);
            EXPECT_EQ((*sets)[i].roc[row].falseAlarms, alone->roc[row].falseAlarms);
            EXPECT_EQ((*sets)[i].roc[row].detections, alone->roc[row].detections);
        }
    }
    EXPECT_EQ(reported, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_FALSE(drawSeriesInTurn(requests, [](long done) { return done < 6; }));
}

} // namespace
