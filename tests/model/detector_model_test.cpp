/*
 * Tests DetectorModel: the defaults its constructor sets, seeding from a given value or from the
 * clock, and the three measurements, namely variance, false-alarm count and detection count. Every
 * measurement draws from the same noise generator, so models are compared by seeding two alike and
 * calling them in the same order. One test checks the model against yardstick::Model to the bit,
 * including recorder, generator state and taps. Another checks that detector::measure gives the
 * direct calls' results for each Setup. A last test checks that setup keys and list indices map
 * back to their setup.
 */
#include "model/detector_model.h"
#include "model/setup.h"
#include "reference_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using detector::DetectorModel;

// The filter starts with 100 zero taps, and the model's generator state equals that of a
// NoiseSource seeded with the same value.
TEST(DetectorModel, ConstructionSetsTheDefaultsAndSeeds) {
    DetectorModel model(4321);
    EXPECT_EQ(model.FTrialCount, 1000);
    EXPECT_EQ(model.FSamplesPerTrial, 100);
    EXPECT_EQ(model.FVarianceSamples, 100000);
    EXPECT_EQ(model.FThreshold, 25.0);
    EXPECT_EQ(model.FRecorder, 0.0);
    EXPECT_EQ(model.FGain, 1.0);
    ASSERT_EQ(model.FFilter.count(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(model.FFilter.taps()[i], 0.0);
    detector::NoiseSource seeded;
    seeded.RandomSeed(4321);
    EXPECT_EQ(model.noise().state(), seeded.state());
}

// The clock is read before and after construction and every second between is tried, so a tick
// during construction still matches.
TEST(DetectorModel, ClockSeedIsTheCalendarSecond) {
    const std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
    DetectorModel model;
    const std::uint32_t after = static_cast<std::uint32_t>(std::time(nullptr));
    bool matched = false;
    for (std::uint32_t s = before; s <= after; ++s) {
        detector::NoiseSource seeded;
        seeded.RandomSeed(s);
        matched = matched || seeded.state() == model.noise().state();
    }
    EXPECT_TRUE(matched);
}

// Exact values for seed 0 at the defaults, valid only in this call order, since each measurement
// continues where the last one left the generator.
TEST(DetectorModel, SeedZeroReadingsInOneSession) {
    DetectorModel model(0);
    EXPECT_EQ(model.MeasureVariance(), 97.918037704833722);
    EXPECT_EQ(model.CountFalseAlarms(), 8);
    EXPECT_EQ(model.CountDetections(), 1000);
}

TEST(DetectorModel, ZeroGainGivesExactReadings) {
    DetectorModel model(77);
    model.FGain = 0.0;
    EXPECT_EQ(model.MeasureVariance(), 0.0);
    EXPECT_EQ(model.FRecorder, 0.0);
    // A zero sum gives no false alarm even at threshold 0, so only sums strictly above the
    // threshold count.
    for (double h : {0.0, 1e-300, 25.0}) {
        model.FThreshold = h;
        EXPECT_EQ(model.CountFalseAlarms(), 0) << "H = " << h;
    }
    model.FThreshold = 100.0; // the pulse alone sums to exactly 100, which is not above
    EXPECT_EQ(model.CountDetections(), 0);
    // 99 lies below the pulse's 100, so all 1000 trials detect.
    model.FThreshold = 99.0;
    EXPECT_EQ(model.CountDetections(), 1000);
}

TEST(DetectorModel, RecorderHoldsTheSumOfSquares) {
    DetectorModel model(5);
    model.FGain = 3.3;
    const double reading = model.MeasureVariance();
    // The reading is the recorder divided by the 100000 variance samples.
    EXPECT_EQ(reading, detector::divStored(model.FRecorder, 100000.0));
    // The filter sums 100 samples, so at gain 3.3 the output variance is near 100 × 3.3² = 1089;
    // the tolerance is 10%.
    EXPECT_NEAR(reading, 100 * 3.3 * 3.3, 0.1 * 100 * 3.3 * 3.3);
}

// Only the generator links one measurement to the next: dirty taps and recorder change nothing.
TEST(DetectorModel, MeasurementDependsOnlyOnTheGeneratorState) {
    DetectorModel clean(31);
    DetectorModel dirty(31);
    // 37 large inputs and a negative recorder leave state behind; equal readings show the
    // measurement does not carry it in.
    for (int i = 0; i < 37; ++i)
        dirty.FFilter.Process(1e6 + i);
    dirty.FRecorder = -123.0;
    EXPECT_EQ(clean.MeasureVariance(), dirty.MeasureVariance());
    EXPECT_EQ(clean.FRecorder, dirty.FRecorder);

    // The taps are dirtied again before each count, so each measurement is checked on its own.
    dirty.FFilter.Process(5e5);
    EXPECT_EQ(clean.CountFalseAlarms(), dirty.CountFalseAlarms());
    dirty.FFilter.Process(-5e5);
    EXPECT_EQ(clean.CountDetections(), dirty.CountDetections());
    EXPECT_EQ(clean.noise().state(), dirty.noise().state());
}

// Each setup's measurement on the three instruments, as the window and the tool show them.
TEST(DetectorModel, MeasureShowsEachSetupOnItsInstruments) {
    // twin calls the three measurements directly, and model reaches them through detector::measure
    // with the same seed and settings.
    DetectorModel model(99);
    DetectorModel twin(99);
    for (DetectorModel* m : {&model, &twin}) {
        m->FGain = 2.0;
        m->FThreshold = 40.0;
    }
    const double variance = twin.MeasureVariance();
    const std::int32_t falseAlarms = twin.CountFalseAlarms();
    const std::int32_t detections = twin.CountDetections();
    struct Row {
        detector::Setup setup;
        detector::Reading expected;
    };
    // The variance setup expects its value followed by 1 and 0. The counting setups expect 0.0,
    // 1000 (the default trial count) and the count.
    const Row rows[] = {
        {detector::Setup::Variance, {variance, 1, 0}},
        {detector::Setup::FalseAlarm, {0.0, 1000, falseAlarms}},
        {detector::Setup::Detection, {0.0, 1000, detections}},
    };
    for (const Row& row : rows) {
        const detector::Reading reading = detector::measure(model, row.setup);
        EXPECT_EQ(reading, row.expected) << "setup " << static_cast<int>(row.setup);
    }
    // Equal generator states show that measure draws exactly what the direct calls drew.
    EXPECT_EQ(model.noise().state(), twin.noise().state());
    // At gain 2 and threshold 40 some false alarms occur, fewer than detections.
    EXPECT_GT(falseAlarms, 0);
    EXPECT_LT(falseAlarms, detections);
}

struct Setting {
    std::uint32_t seed;
    double gain;
    double threshold;
};

// The model against the straightforward yardstick, measurement after measurement, to the bit.
TEST(DetectorModel, MatchesTheYardstickBitForBit) {
    // The settings cover seed 0 and the largest 32-bit seed, a tiny gain with threshold 0, and a
    // gain of 1000.
    const Setting settings[] = {
        {0, 1.0, 25.0},          {1, 0.37, 3.0},
        {123456789, 3.3, 120.0}, {4294967295u, 1000.0, 3000.0},
        {2026, 1e-5, 0.0},       {42, 7.77, 101.5},
    };
    for (const auto& s : settings) {
        DetectorModel model(s.seed);
        model.FGain = s.gain;
        model.FThreshold = s.threshold;
        // The yardstick is seeded and set alike, and its calls follow the same order as the
        // model's.
        yardstick::Model yard;
        yard.gen.seed(s.seed);
        yard.gain = s.gain;
        yard.threshold = s.threshold;

        const double variance = model.MeasureVariance();
        EXPECT_EQ(variance, yard.variance()) << "seed " << s.seed << " gain " << s.gain;
        EXPECT_EQ(model.FRecorder, yard.recorder) << "seed " << s.seed;
        EXPECT_EQ(model.CountFalseAlarms(), yard.count(false)) << "seed " << s.seed;
        EXPECT_EQ(model.CountDetections(), yard.count(true)) << "seed " << s.seed;
        EXPECT_EQ(model.noise().state(), yard.gen.state()) << "seed " << s.seed;
        // The taps are compared after all three measurements, so the model's final filter state
        // must match too.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(model.FFilter.taps()[i], yard.taps[i]) << "seed " << s.seed << " tap " << i;
    }
}

TEST(DetectorModel, DefaultsGiveAFewFalseAlarmsAndCertainDetection) {
    long falseAlarms = 0;
    const int runs = 20;
    for (int seed = 0; seed < runs; ++seed) {
        // Multiplying by 7919 spreads the 20 seeds over a wider range.
        DetectorModel model(seed * 7919u);
        falseAlarms += model.CountFalseAlarms();
        EXPECT_EQ(model.CountDetections(), 1000);
    }
    // P(y > 2.5 sigma) is about 0.0062, so about 6.2 per thousand; 20 runs give 124 +- 11.
    EXPECT_NEAR(falseAlarms / double(runs), 6.2, 2.0);
}

} // namespace

// A setup's name and list item lead back to it; names and items that are none give none.
TEST(SetupNames, KeysAndListItemsLeadBackToTheSetup) {
    for (const detector::Setup setup : detector::kSetupList) {
        EXPECT_EQ(detector::setupByKey(detector::setupKey(setup)), setup);
        EXPECT_EQ(detector::setupAt(detector::setupIndex(setup)), setup);
    }
    EXPECT_EQ(detector::setupKey(detector::Setup::FalseAlarm), "false-alarm");
    // Keys must match exactly: case, the empty key and trailing spaces are all refused.
    for (const std::string_view key : {"", "Variance", "roc", "variance "})
        EXPECT_EQ(detector::setupByKey(key), std::nullopt) << key;
    // Index -1 and index 3 give no setup.
    for (const int index : {-1, 3})
        EXPECT_EQ(detector::setupAt(index), std::nullopt) << index;
}
