#include "analysis/measured_figures.h"

#include "analysis/intervals.h"
#include "analysis/theory.h"
#include "analysis/variants.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace detector::analysis;
using detector::Measurement;
using detector::Reading;
using detector::Setup;

Measurement variance(double gain, double recorder) {
    return {Setup::Variance, gain, 0.0, {recorder, 1, 0}};
}

Measurement count(Setup setup, double gain, double threshold, int counter, int trials = 1000) {
    return {setup, gain, threshold, {0.0, trials, counter}};
}

// A session as a student makes it: out of order, a repeated K, a single point of its kind and a
// count with no trials, which cannot be a probability.
const std::vector<Measurement> kSession = {
    variance(2.0, 401.5),
    count(Setup::FalseAlarm, 1.0, 20.0, 2),
    variance(0.5, 25.3),
    count(Setup::FalseAlarm, 2.0, 20.0, 150),
    count(Setup::FalseAlarm, 1.0, 10.0, 4),
    variance(1.0, 99.0),
    count(Setup::Detection, 5.0, 20.0, 990),
    variance(1.0, 101.0),
    count(Setup::Detection, 7.0, 20.0, 0, 0),
};

TEST(MeasuredFiguresTest, EachRowBecomesAPointOfItsFigureWithItsInterval) {
    const MeasuredFigures f = measuredFigures(kSession);

    struct Expected {
        const MeasuredSet* set;
        double held;
        std::vector<MeasuredPoint> points;
    };
    const auto probability = [](double x, std::int64_t counter) {
        const Interval i = clopperPearson(counter, 1000);
        return MeasuredPoint{x, counter / 1000.0, i.low, i.high};
    };
    const auto reading = [](double gain, double recorder) {
        const Interval i = varianceReadingRange(gain);
        return MeasuredPoint{gain, recorder, i.low, i.high};
    };
    ASSERT_EQ(f.falseAlarm.size(), 2u);
    ASSERT_EQ(f.detection.size(), 1u);
    const Expected table[] = {
        {&f.variance,
         0.0,
         {reading(0.5, 25.3), reading(1.0, 99.0), reading(1.0, 101.0), reading(2.0, 401.5)}},
        {&f.falseAlarm[0], 1.0, {probability(10.0, 4), probability(20.0, 2)}},
        {&f.falseAlarm[1], 2.0, {probability(20.0, 150)}},
        {&f.detection[0], 20.0, {probability(5.0, 990)}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.held);
        EXPECT_EQ(e.set->held, e.held);
        ASSERT_EQ(e.set->points.size(), e.points.size());
        for (std::size_t i = 0; i < e.points.size(); ++i) {
            EXPECT_EQ(e.set->points[i].x, e.points[i].x);
            EXPECT_EQ(e.set->points[i].value, e.points[i].value);
            EXPECT_EQ(e.set->points[i].low, e.points[i].low);
            EXPECT_EQ(e.set->points[i].high, e.points[i].high);
        }
    }
}

TEST(MeasuredFiguresTest, TheorySpansTheFigureAroundItsPoints) {
    const MeasuredFigures f = measuredFigures(kSession);
    struct Expected {
        const MeasuredSet* set;
        double from, to;
        double (*value)(double held, double x);
    };
    const Expected table[] = {
        // Over H from 10 to 20, a twentieth beyond; both K on the same range.
        {&f.falseAlarm[0], 9.5, 20.5,
         [](double k, double h) { return falseAlarmProbability(k, h); }},
        {&f.falseAlarm[1], 9.5, 20.5,
         [](double k, double h) { return falseAlarmProbability(k, h); }},
        // A single K = 5: half of it each side.
        {&f.detection[0], 2.5, 7.5, [](double h, double k) { return detectionProbability(k, h); }},
        // Over K from 0,5 to 2, by a factor of 1,25 beyond.
        {&f.variance, 0.4, 2.5, [](double, double k) { return expectedVarianceReading(k); }},
    };
    for (const Expected& e : table) {
        ASSERT_EQ(e.set->theory.size(), static_cast<std::size_t>(kMeasuredTheoryPoints));
        EXPECT_DOUBLE_EQ(e.set->theory.front().x, e.from);
        EXPECT_DOUBLE_EQ(e.set->theory.back().x, e.to);
        for (const TheoryPoint& t : e.set->theory)
            EXPECT_EQ(t.value, e.value(e.set->held, t.x)) << t.x;
    }
    const TheoryPoint& middle = f.variance.theory[kMeasuredTheoryPoints / 2];
    const Interval band = varianceReadingRange(middle.x);
    EXPECT_EQ(middle.low, band.low);
    EXPECT_EQ(middle.high, band.high);
}

// With a Pлт held, the detections at its Neyman–Pearson threshold as typed (65,1 at K = 2,8 for
// 0,01; 116 at K = 5) are points over q = 10/K with their K and H; a threshold off by more than
// its typing step, a false-alarm row at that threshold and K = 0 are not. The theory is that of
// the exact threshold at each q. Without a Pлт there is no such figure.
TEST(MeasuredFiguresTest, DetectionsAtTheNeymanPearsonThresholdLieOverQ) {
    const double p = 0.01;
    ASSERT_EQ(neymanPearsonThreshold(2.8, p), 65.1);
    ASSERT_EQ(neymanPearsonThreshold(5.0, p), 116.0);
    const std::vector<Measurement> session = {
        count(Setup::Detection, 5.0, 116.0, 380),    count(Setup::Detection, 2.8, 65.1, 870),
        count(Setup::Detection, 2.8, 65.4, 860),     count(Setup::FalseAlarm, 2.8, 65.1, 9),
        count(Setup::Detection, 0.0, 0.0, 1000),     count(Setup::Detection, 5.0, 116.0, 0, 0),
        count(Setup::Detection, 2.8, 65.1 + 0.1, 5),
    };
    const MeasuredFigures f = measuredFigures(session, p);
    ASSERT_EQ(f.detectionAtFalseAlarm.size(), 1u);
    const MeasuredSet& set = f.detectionAtFalseAlarm.front();
    EXPECT_EQ(set.held, p);
    ASSERT_EQ(set.points.size(), 3u);
    EXPECT_EQ(set.points[0].x, 10.0 / 5.0);
    EXPECT_EQ(set.points[0].value, 0.38);
    EXPECT_EQ(set.points[1].x, 10.0 / 2.8);
    EXPECT_EQ(set.points[1].threshold, 65.1);
    EXPECT_EQ(set.points[2].threshold, 65.1 + 0.1);
    const Interval interval = clopperPearson(870, 1000);
    EXPECT_EQ(set.points[1].low, interval.low);
    EXPECT_EQ(set.points[1].high, interval.high);
    ASSERT_EQ(set.theory.size(), static_cast<std::size_t>(kMeasuredTheoryPoints));
    for (const TheoryPoint& t : set.theory) {
        const double gain = 10.0 / t.x;
        EXPECT_EQ(t.value, detectionProbability(gain, thresholdForFalseAlarm(gain, p))) << t.x;
    }
    EXPECT_LT(set.theory.front().x, 2.0);
    EXPECT_GT(set.theory.back().x, 10.0 / 2.8);
    EXPECT_TRUE(measuredFigures(session).detectionAtFalseAlarm.empty());
}

TEST(MeasuredFiguresTest, AnEmptyJournalHasNoFigure) {
    const MeasuredFigures f = measuredFigures({});
    EXPECT_TRUE(f.variance.points.empty());
    EXPECT_TRUE(f.variance.theory.empty());
    EXPECT_TRUE(f.falseAlarm.empty());
    EXPECT_TRUE(f.detection.empty());
}

} // namespace
