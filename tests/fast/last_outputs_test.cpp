// The trial outputs behind the counting setups, on the reference path and every kernel level:
// as many lie above a threshold as the count gives, and the generator and the taps end where the
// count leaves them. One traced trial ends with the first of them.
#include "fast_test_support.h"
#include "model/detector_model.h"
#include "model/generator_jump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using detector::DetectorModel;
using detector::MeasurePath;
using fast_test::bits;

struct Case {
    std::uint32_t seed;
    double gain;
    bool signalOn;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << (c.signalOn ? "detection" : "false alarm") << ", seed " << c.seed << ", K "
               << c.gain;
}

const Case kCases[] = {
    {1, 1.0, false},   {2, 1.0, true},       {3, 0.37, false},
    {4, 1000.0, true}, {5, 0.0, true},       {6, 1e-310, false},
    {7, 1e-310, true}, {8, 4.9e-324, false}, {9, 2.2e-308, true},
};

// A model of the case's seed and gain on a path.
struct CaseModel : DetectorModel {
    CaseModel(const Case& c, MeasurePath path) : DetectorModel(c.seed, path) { FGain = c.gain; }
};

std::int32_t countOn(const Case& c, MeasurePath path, double threshold) {
    CaseModel model(c, path);
    model.FThreshold = threshold;
    return c.signalOn ? model.CountDetections() : model.CountFalseAlarms();
}

std::int32_t above(const std::vector<double>& outputs, double threshold) {
    return static_cast<std::int32_t>(
        std::count_if(outputs.begin(), outputs.end(), [&](double y) { return y > threshold; }));
}

// Thresholds around the outputs: beyond both ends, zero, two of the outputs themselves (equal is
// not above) and the doubles just below them, and a few quantiles.
std::vector<double> thresholdsFor(std::vector<double> outputs) {
    std::vector<double> thresholds{-1e300,
                                   0.0,
                                   1e300,
                                   outputs[17],
                                   outputs[999],
                                   std::nextafter(outputs[17], -1e300),
                                   std::nextafter(outputs[999], -1e300)};
    std::sort(outputs.begin(), outputs.end());
    for (const std::size_t q : {10u, 500u, 990u})
        thresholds.push_back(outputs[q]);
    return thresholds;
}

std::vector<std::uint64_t> tapBits(const DetectorModel& model) {
    std::vector<std::uint64_t> taps;
    for (std::int32_t i = 0; i < model.FFilter.count(); ++i)
        taps.push_back(bits(model.FFilter.taps()[i]));
    return taps;
}

// The reference path's outputs against its own counts at each threshold; then every level's
// outputs, state and taps against the reference's, and its counts against its outputs.
TEST(LastOutputs, CountAsTheCountingSetupsOnEveryPath) {
    for (const Case& c : kCases) {
        CaseModel reference(c, MeasurePath::Reference);
        std::vector<double> expected(1000);
        reference.lastOutputs(c.signalOn, expected);
        CaseModel counted(c, MeasurePath::Reference);
        c.signalOn ? counted.CountDetections() : counted.CountFalseAlarms();
        EXPECT_EQ(reference.noise().state(), counted.noise().state()) << c;
        EXPECT_EQ(tapBits(reference), tapBits(counted)) << c;
        const std::vector<double> thresholds = thresholdsFor(expected);
        // The reference count is slow: zero, an output, the double below it and the median.
        for (const double h : {thresholds[1], thresholds[3], thresholds[5], thresholds[8]})
            EXPECT_EQ(above(expected, h), countOn(c, MeasurePath::Reference, h))
                << c << ", H " << h;

        for (const MeasurePath path : fast_test::supportedLevels(true)) {
            if (path == MeasurePath::Reference)
                continue;
            CaseModel model(c, path);
            std::vector<double> outputs(1000);
            model.lastOutputs(c.signalOn, outputs);
            const auto name = detector::measurePathName(path);
            for (std::size_t i = 0; i < outputs.size(); ++i)
                ASSERT_EQ(bits(outputs[i]), bits(expected[i]))
                    << name << ", " << c << ", trial " << i;
            EXPECT_EQ(model.noise().state(), reference.noise().state()) << name << ", " << c;
            EXPECT_EQ(tapBits(model), tapBits(reference)) << name << ", " << c;
            for (const double h : thresholds)
                EXPECT_EQ(above(outputs, h), countOn(c, path, h))
                    << name << ", " << c << ", H " << h;
        }
    }
}

// Outputs, then counts, then outputs again from one model: each continues the generator where the
// one before left it, as a session of counting measurements does.
TEST(LastOutputs, ContinueASessionOnEveryPath) {
    for (const MeasurePath path : fast_test::supportedLevels(true)) {
        DetectorModel counting(2026, path);
        DetectorModel drawing(2026, path);
        std::vector<double> outputs(1000);
        for (const bool signalOn : {false, true, true, false}) {
            const std::int32_t count =
                signalOn ? counting.CountDetections() : counting.CountFalseAlarms();
            drawing.lastOutputs(signalOn, outputs);
            EXPECT_EQ(above(outputs, 25.0), count) << detector::measurePathName(path);
            EXPECT_EQ(drawing.noise().state(), counting.noise().state());
        }
    }
}

TEST(LastOutputs, OtherSizesTakeTheStepwiseWayAndTheRoomMustFit) {
    for (const MeasurePath path : fast_test::supportedLevels(true)) {
        DetectorModel model(77, path);
        DetectorModel counting(77, MeasurePath::Reference);
        for (DetectorModel* m : {&model, &counting}) {
            m->FTrialCount = 7;
            m->FThreshold = 3.0;
        }
        std::vector<double> outputs(7);
        model.lastOutputs(false, outputs);
        EXPECT_EQ(above(outputs, 3.0), counting.CountFalseAlarms());
        EXPECT_EQ(model.noise().state(), counting.noise().state());

        std::vector<double> wrong(8);
        EXPECT_THROW(model.lastOutputs(false, wrong), std::invalid_argument);
        EXPECT_EQ(model.noise().state(), counting.noise().state())
            << "a refused call draws nothing";
    }
}

// A traced trial: its outputs are the filter's sums of its inputs, its last output the first of
// lastOutputs, and it moves the generator by one trial and leaves its inputs in the taps.
TEST(TraceTrial, IsTheFirstTrialOfTheOutputs) {
    for (const Case& c : kCases) {
        for (const MeasurePath path : fast_test::supportedLevels(true)) {
            const auto name = detector::measurePathName(path);
            CaseModel traced(c, path);
            const std::uint64_t start = traced.noise().state();
            const detector::TrialTrace trace = traced.traceTrial(c.signalOn);
            ASSERT_EQ(trace.inputs.size(), 100u);
            ASSERT_EQ(trace.outputs.size(), 100u);

            CaseModel drawing(c, path);
            std::vector<double> outputs(1000);
            drawing.lastOutputs(c.signalOn, outputs);
            EXPECT_EQ(bits(trace.outputs.back()), bits(outputs[0])) << name << ", " << c;

            detector::CFilter filter;
            filter.Allocate(100);
            for (std::size_t i = 0; i < 100; ++i)
                ASSERT_EQ(bits(filter.Process(trace.inputs[i])), bits(trace.outputs[i]))
                    << name << ", " << c << ", sample " << i;
            EXPECT_EQ(traced.noise().state(), detector::fast::generatorJump(2400).apply(start));
            for (std::size_t i = 0; i < 100; ++i)
                EXPECT_EQ(bits(traced.FFilter.taps()[i]), bits(trace.inputs[99 - i]));
        }
    }
}

} // namespace
