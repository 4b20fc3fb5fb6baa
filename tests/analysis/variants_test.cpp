// The variants table keeps to the fields' limits and to values that make sense for each task,
// and a measurement is told apart as one of a variant's tasks or as none.
#include "analysis/theory.h"
#include "analysis/variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using detector::Measurement;
using detector::Setup;
using namespace detector::analysis;

TEST(Variants, NumberThirtyInOrderAndGoRoundForLargerNumbers) {
    ASSERT_GE(variants().size(), 30u);
    for (std::size_t i = 0; i < variants().size(); ++i)
        EXPECT_EQ(variants()[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(findVariant(1)->number, 1);
    EXPECT_EQ(findVariant(kVariantCount)->number, kVariantCount);
    EXPECT_EQ(findVariant(kVariantCount + 1)->number, 1);
    EXPECT_EQ(findVariant(kMaxVariantNumber)->number, (kMaxVariantNumber - 1) % kVariantCount + 1);
    EXPECT_FALSE(findVariant(0));
    EXPECT_FALSE(findVariant(-1));
    EXPECT_FALSE(findVariant(kMaxVariantNumber + 1));
}

// K within 0…1000, H within 0…5000, runs within 1…1000, and values that suit the tasks: the
// variance task at K 0,5…4, false-alarm targets 0,1…0,001, task 2's threshold for its target
// inside the thresholds it measures, gains that differ in every list.
TEST(Variants, KeepToTheFieldsLimitsAndSuitTheirTasks) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.number);
        for (double k : v.varianceGains) {
            EXPECT_GE(k, 0.5);
            EXPECT_LE(k, 4.0);
        }
        for (double p : {v.falseAlarmTarget, v.detectionFalseAlarm}) {
            EXPECT_GE(p, 0.001);
            EXPECT_LE(p, 0.1);
        }
        for (double k : v.detectionGains) {
            EXPECT_GT(k, 0.0);
            EXPECT_LE(k, 1000.0);
            const double h = neymanPearsonThreshold(k, v.detectionFalseAlarm);
            EXPECT_GT(h, 0.0);
            EXPECT_LE(h, 5000.0);
        }
        for (double k : v.rocGains) {
            EXPECT_GT(k, 0.0);
            EXPECT_LE(k, 1000.0);
        }
        EXPECT_GT(v.falseAlarmGain, 0.0);
        EXPECT_LE(v.falseAlarmGain, 1000.0);
        for (const SweptRange& sweep : {falseAlarmThresholds(v), rocThresholds(v)}) {
            EXPECT_GE(sweep.from, 0.0);
            EXPECT_LE(sweep.to, 5000.0);
            EXPECT_GT(sweep.step, 0.0);
            EXPECT_LE((sweep.to - sweep.from) / sweep.step, 10000.0);
        }
        const SweptRange sweep = falseAlarmThresholds(v);
        const double target = neymanPearsonThreshold(v.falseAlarmGain, v.falseAlarmTarget);
        EXPECT_GT(target, sweep.from);
        EXPECT_LT(target, sweep.to);
        EXPECT_GE(v.curveRuns, 1);
        EXPECT_LE(v.curveRuns, 1000);
        EXPECT_TRUE(std::is_sorted(v.varianceGains.begin(), v.varianceGains.end()));
        EXPECT_EQ(std::adjacent_find(v.varianceGains.begin(), v.varianceGains.end()),
                  v.varianceGains.end());
        EXPECT_EQ(std::adjacent_find(v.detectionGains.begin(), v.detectionGains.end()),
                  v.detectionGains.end());
    }
}

// H = 10·K·z as the manual writes it, to 0.1 mV below 100 mV and to 1 mV from 100 mV on, so that
// it fits the bench's four-character field as printed.
TEST(Variants, NeymanPearsonThresholdIsRoundedToFitTheField) {
    struct Case {
        double gain, falseAlarm, threshold;
    };
    const Case cases[] = {
        {1, 0.001, 30.9},  // 30,902 mV
        {2.8, 0.01, 65.1}, // 65,136
        {3.5, 0.01, 81.4}, // 81,422
        {7, 0.01, 163},    // 162,84
        {10, 0.001, 309},  // 309,02
        {4.5, 0.001, 139}, // 139,06
        {4, 0.005, 103},   // 103,03
    };
    for (const Case& c : cases)
        EXPECT_EQ(neymanPearsonThreshold(c.gain, c.falseAlarm), c.threshold)
            << c.gain << " " << c.falseAlarm;
    for (const auto& [typed, rounded] : {std::pair{99.94, 99.9},
                                         {99.96, 100.0},
                                         {131.54, 132.0},
                                         {131.4, 131.0},
                                         {0.04, 0.0},
                                         {5000.0, 5000.0}})
        EXPECT_EQ(typedThreshold(typed), rounded) << typed;
}

// Variant 1: task 1 at K 0,6 1,4 1,9 2,7 3,8; task 2 at K 2,8 over H 28…98 by 7, target 0,01
// (65,1 mV); task 3 at K 3,5 4,5 6 7 8 with Pлт 0,01 (81,4 mV at 3,5); task 4 at K 2 4 5 over
// H 0…300 by 2.
TEST(Variants, TellWhichTaskAMeasurementBelongsTo) {
    const Variant v = *findVariant(1);
    struct Case {
        detector::Setup kind;
        double gain;
        double threshold;
        std::optional<int> task;
    };
    const Case cases[] = {
        {Setup::Variance, 0.6, 25, 1},
        {Setup::Variance, 3.8, 4000, 1}, // the variance setup does not use H
        {Setup::Variance, 1.0, 25, std::nullopt},
        {Setup::FalseAlarm, 2.8, 28, 2},
        {Setup::FalseAlarm, 2.8, 49, 2},
        {Setup::FalseAlarm, 2.8, 98, 2},
        {Setup::FalseAlarm, 2.8, 65.1, 2}, // the threshold of the target, between the steps
        {Setup::FalseAlarm, 2.8, 50, std::nullopt},
        {Setup::FalseAlarm, 2.8, 105, std::nullopt},
        {Setup::FalseAlarm, 2.7, 28, std::nullopt},
        {Setup::FalseAlarm, 3.5, 81.4, 3}, // Pлт at the Neyman–Pearson threshold
        {Setup::FalseAlarm, 4, 100, 4},    // a check point of task 4's curves
        {Setup::FalseAlarm, 4, 101, std::nullopt},
        {Setup::Detection, 3.5, 81.4, 3},
        {Setup::Detection, 3.5, 81.35, 3}, // typed with its own rounding
        {Setup::Detection, 3.5, 81.6, std::nullopt},
        {Setup::Detection, 3.6, 81.4, std::nullopt},
        {Setup::Detection, 7, 163, 3}, // from 100 mV on, typed to 1 mV
        {Setup::Detection, 7, 162, 3},
        {Setup::Detection, 7, 161, std::nullopt},
        {Setup::Detection, 4, 100, 4},
        {Setup::Detection, 5, 300, 4},
        {Setup::Detection, 5, 301, std::nullopt},
        {Setup::Detection, 2.8, 28, std::nullopt},
        {Setup::Variance, 2.8, 28, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.kind) << " K " << c.gain << " H " << c.threshold);
        EXPECT_EQ(variantTask(v, c.kind, c.gain, c.threshold), c.task);
    }
}

// Task 4's check points are part of the task in every variant: Pлт and Pпо at any H of its range
// for any of its K belong to a task, and count for task 4.
// A reading of the setup at K and H, as the tasks count it.
detector::Measurement reading(detector::Setup setup, double gain, double threshold) {
    detector::Measurement m;
    m.setup = setup;
    m.gain = gain;
    m.threshold = threshold;
    return m;
}

TEST(Variants, TaskFourCheckPointsBelongToTheTaskInEveryVariant) {
    for (const Variant& v : variants()) {
        const SweptRange sweep = rocThresholds(v);
        for (const double gain : v.rocGains)
            for (double h = sweep.from; h <= sweep.to; h += sweep.step)
                for (const detector::Setup setup : {Setup::FalseAlarm, Setup::Detection})
                    ASSERT_TRUE(variantTask(v, setup, gain, h))
                        << "variant " << v.number << " K " << gain << " H " << h;
        const Measurement checkPoints[] = {reading(Setup::FalseAlarm, v.rocGains[1], sweep.to),
                                           reading(Setup::Detection, v.rocGains[1], sweep.to)};
        EXPECT_EQ(taskProgress(v, checkPoints, {})[3].done, 2) << "variant " << v.number;
    }
}

// What each task asks for and how much a session's readings do, in variant 1 (see above).
TEST(Variants, CountTheReadingsOfEachTaskDoneOfThoseAsked) {
    const Variant v = *findVariant(1);
    const auto repeat = [](Measurement r, int times) { return std::vector<Measurement>(times, r); };
    struct Case {
        const char* name;
        std::vector<Measurement> readings;
        std::vector<CurveRun> curves;
        std::array<int, 4> done;
    };
    std::vector<Measurement> task1;
    for (const double k : v.varianceGains)
        for (const Measurement& r :
             repeat(reading(Setup::Variance, k, 25), 6)) // one more than asked
            task1.push_back(r);
    std::vector<Measurement> task2;
    for (double h = 28; h <= 98; h += 7)
        task2.push_back(reading(Setup::FalseAlarm, 2.8, h));
    task2.push_back(reading(Setup::FalseAlarm, 2.8, 65.1));
    const Case cases[] = {
        {"nothing", {}, {}, {0, 0, 0, 0}},
        {"task 1 in full, each K once more than asked", task1, {}, {25, 0, 0, 0}},
        {"task 1: two readings at one K",
         repeat(reading(Setup::Variance, 0.6, 25), 2),
         {},
         {2, 0, 0, 0}},
        {"task 2's sweep, target and curve",
         task2,
         {{SeriesKind::FalseAlarm, false, 2.8}},
         {0, 13, 0, 0}},
        {"task 2: a curve at another K counts nothing",
         {},
         {{SeriesKind::FalseAlarm, false, 2}},
         {0, 0, 0, 0}},
        {"task 3: both setups at one K, Pпо at another",
         {reading(Setup::Detection, 3.5, 81.4), reading(Setup::FalseAlarm, 3.5, 81.4),
          reading(Setup::Detection, 7, 163)},
         {},
         {0, 0, 3, 0}},
        {"task 4: three curves and both check points",
         {reading(Setup::FalseAlarm, 4, 100), reading(Setup::Detection, 4, 100)},
         {{SeriesKind::Roc, false, 2}, {SeriesKind::Roc, false, 4}, {SeriesKind::Roc, false, 5}},
         {0, 0, 0, 5}},
        {"task 4: check points at different H are one",
         {reading(Setup::FalseAlarm, 4, 100), reading(Setup::Detection, 4, 102)},
         {},
         {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto progress = taskProgress(v, c.readings, c.curves);
        for (std::size_t t = 0; t < 4; ++t) {
            EXPECT_EQ(progress[t].task, static_cast<int>(t) + 1);
            EXPECT_EQ(progress[t].done, c.done[t]) << "task " << t + 1;
        }
        EXPECT_EQ(progress[0].asked, 25);
        EXPECT_EQ(progress[1].asked, 13);
        EXPECT_EQ(progress[2].asked, 10);
        EXPECT_EQ(progress[3].asked, 5);
    }
}

} // namespace
