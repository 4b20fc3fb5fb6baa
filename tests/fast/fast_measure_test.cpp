// The fast measurements against the straightforward procedures: readings, recorder, taps and
// generator state must agree to the last bit after every measurement, on every kernel level.
#include "fast_test_support.h"
#include "model/detector_model.h"
#include "model/setup.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using detector::DetectorModel;
using detector::MeasurePath;
using fast_test::bits;

std::atomic<bool> g_countAllocations{false};
std::atomic<int> g_allocations{0};

} // namespace

// The replacements stay out of line: inlined on one side of a new-expression or a container only,
// malloc() or free() meets the other operator, which GCC takes for a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (g_countAllocations)
        ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using detector::Setup;

// Everything a measurement leaves that anyone can observe.
struct Outcome {
    detector::Reading reading;
    std::uint64_t recorder = 0;
    std::vector<std::uint64_t> taps;
    std::uint64_t state = 0;

    bool operator==(const Outcome& o) const {
        return bits(reading.recorder) == bits(o.reading.recorder) &&
               reading.trials == o.reading.trials && reading.counter == o.reading.counter &&
               recorder == o.recorder && taps == o.taps && state == o.state;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "reading " << o.reading.recorder << " / " << o.reading.trials << " / "
               << o.reading.counter << ", recorder bits " << o.recorder << ", generator state "
               << o.state;
}

Outcome outcomeOf(const DetectorModel& model, const detector::Reading& reading) {
    Outcome o{reading, bits(model.FRecorder), {}, model.noise().state()};
    for (std::int32_t i = 0; i < model.FFilter.count(); ++i)
        o.taps.push_back(bits(model.FFilter.taps()[i]));
    return o;
}

Outcome measured(DetectorModel& model, Setup setup) {
    const detector::Reading reading = detector::measure(model, setup);
    return outcomeOf(model, reading);
}

struct Case {
    std::uint32_t seed;
    double gain;
    double threshold;
};

// One session of measurements on the reference and on each level, from the same seed and with
// the same settings; a difference names the level, the setup and the step.
void expectSameSession(const Case& c, const std::vector<Setup>& setups,
                       void (*adjust)(DetectorModel&) = nullptr) {
    const auto prepare = [&](DetectorModel& model) {
        model.FGain = c.gain;
        model.FThreshold = c.threshold;
        if (adjust)
            adjust(model);
    };
    DetectorModel reference(c.seed, MeasurePath::Reference);
    prepare(reference);
    std::vector<Outcome> expected;
    for (const Setup setup : setups)
        expected.push_back(measured(reference, setup));
    for (const MeasurePath level : fast_test::supportedLevels()) {
        DetectorModel model(c.seed, level);
        prepare(model);
        for (std::size_t step = 0; step < setups.size(); ++step)
            EXPECT_EQ(measured(model, setups[step]), expected[step])
                << detector::measurePathName(level) << ", seed " << c.seed << ", K " << c.gain
                << ", H " << c.threshold << ", step " << step;
    }
}

const std::vector<Setup> kSession = {Setup::Variance, Setup::FalseAlarm, Setup::Detection,
                                     Setup::Variance};

TEST(FastMeasure, GainsAndThresholdsMatchTheReference) {
    const Case cases[] = {
        {11, 0.0, 100.0},          // the pulse alone reaches exactly 100: not above
        {12, 0.0, 99.0},           //
        {13, 0.0, 0.0},            //
        {15, 1e-30, 1e-29},        //
        {16, 0x1p-100, 0.0},       // the smallest gain that runs at the model's own scale
        {17, 1e-5, 1e-4},          //
        {18, 1.0, 25.0},           //
        {19, 1.0, 0.0},            //
        {20, 0.37, 9.0},           //
        {21, 3.3, 80.0},           //
        {22, 999.9, 25000.0},      //
        {23, 1000.0, 5000.0},      //
        {4294967295u, 1.0, 100.0}, //
    };
    for (const Case& c : cases)
        expectSameSession(c, kSession);
}

// Gains so small that the samples, the filter's sums or the squares meet the smallest doubles,
// where the model stores them on the grid 2^-1074; the kernels run them scaled. The thresholds
// lie near ten times the gain, about one standard deviation of the output, or at zero, where the
// sign of the tiniest outputs counts.
TEST(FastMeasure, TinyGainsMatchTheReference) {
    const Case cases[] = {
        {41, std::nextafter(0x1p-100, 0.0), 0x1p-97}, // the largest gain that runs scaled
        {42, 1e-160, 1e-159},                         // squares around the smallest doubles
        {43, 0x1p-540, 0.0},                          // only the largest squares above zero
        {44, 1e-300, 1e-299},                         // squares all zero
        {45, 1e-305, 0.0},                            //
        {46, 0x1p-1016, 0x1p-1013},                   // the smallest samples below the normals
        {47, 2.2250738585072014e-308, 2.2e-307},      // the smallest normal gain
        {48, 2.2e-308, 0.0},                          // samples straddle the normals' end
        {49, 1e-310, 1e-309},                         //
        {50, 0x1p-1050 * 1.75, 0x1p-1047},            //
        {51, 1e-320, 1e-319},                         //
        {52, 4.9e-324, 4.9e-323},                     // the smallest double: samples -8 to 8 of it
        {53, 4.9e-324, 0.0},                          //
    };
    for (const Case& c : cases)
        expectSameSession(c, kSession);
}

// Every gain the program admits, down to the smallest double, runs on the kernels.
TEST(FastMeasure, KernelsTakeEveryValidGain) {
    const double gains[] = {0.0,    4.9e-324, 1e-310, 2.2e-308, 1e-305, 1e-300,
                            1e-160, 0x1p-100, 1e-30,  1.0,      1000.0};
    std::vector<double> scratch(detector::fast::scratchDoubles());
    std::vector<double> taps(100);
    for (const MeasurePath level : fast_test::supportedLevels()) {
        for (const double gain : gains) {
            detector::fast::RunInput input{7, gain, 25.0, 100, 100, 100000, 1000};
            EXPECT_TRUE(detector::fast::measureVariance(level, input, scratch, taps))
                << detector::measurePathName(level) << ", K " << gain;
            for (const bool signalOn : {false, true})
                EXPECT_TRUE(detector::fast::countTrialsAbove(level, input, signalOn, scratch, taps))
                    << detector::measurePathName(level) << ", K " << gain << ", signal "
                    << signalOn;
        }
    }
}

TEST(FastMeasure, SeedSweepMatchesTheReference) {
    const std::uint32_t seeds = 12 * fast_test::kStressScale;
    for (std::uint32_t seed = 0; seed < seeds; ++seed)
        expectSameSession({seed * 2654435761u, 1.0, 25.0},
                          {Setup::Variance, Setup::FalseAlarm, Setup::Detection});
}

// The last filter output of the first trial, as the straightforward procedure forms it.
double firstTrialOutput(std::uint32_t seed, double gain, bool signalOn) {
    DetectorModel model(seed);
    detector::CFilter filter;
    filter.Allocate(model.FSamplesPerTrial);
    double y = 0.0;
    for (std::int32_t i = 0; i < model.FSamplesPerTrial; ++i) {
        const detector::Extended noise = model.noise().Noise(gain);
        y = filter.Process(detector::toDouble(signalOn ? noise + detector::Extended(1.0) : noise));
    }
    return y;
}

TEST(FastMeasure, ThresholdEqualToAnOutputIsNotExceeded) {
    for (const double gain : {1.0, 0.37}) {
        const double falseAlarmOutput = firstTrialOutput(5, gain, false);
        expectSameSession({5, gain, falseAlarmOutput}, {Setup::FalseAlarm});
        expectSameSession({5, gain, std::nextafter(falseAlarmOutput, -1e9)}, {Setup::FalseAlarm});
        const double detectionOutput = firstTrialOutput(6, gain, true);
        expectSameSession({6, gain, detectionOutput}, {Setup::Detection});
        expectSameSession({6, gain, std::nextafter(detectionOutput, -1e9)}, {Setup::Detection});
    }
}

TEST(FastMeasure, OtherSizesFallBackToTheReference) {
    expectSameSession({31, 1.0, 5.0}, kSession, [](DetectorModel& m) {
        m.FTrialCount = 7;
        m.FVarianceSamples = 333;
    });
    expectSameSession({32, 1.0, 5.0}, kSession, [](DetectorModel& m) {
        m.FSamplesPerTrial = 50;
        m.FFilter.Allocate(50);
    });
}

TEST(FastMeasure, MeasurementsAllocateNothing) {
    for (const MeasurePath level : fast_test::supportedLevels()) {
        DetectorModel model(3, level);
        g_allocations = 0;
        g_countAllocations = true;
        model.MeasureVariance();
        model.CountFalseAlarms();
        model.CountDetections();
        g_countAllocations = false;
        EXPECT_EQ(g_allocations, 0) << detector::measurePathName(level);
    }
}

// Each model keeps the level it was made with, so two levels can run side by side.
TEST(FastMeasure, PathsAreNamedAndChosenPerModel) {
    for (const MeasurePath path :
         {MeasurePath::Reference, MeasurePath::Portable, MeasurePath::Avx2, MeasurePath::Avx512}) {
        EXPECT_EQ(detector::measurePathFromName(detector::measurePathName(path)), path);
    }
    EXPECT_EQ(detector::measurePathFromName("sse9"), std::nullopt);
    EXPECT_TRUE(detector::isMeasurePathSupported(MeasurePath::Portable));
    EXPECT_TRUE(detector::isMeasurePathSupported(detector::bestMeasurePath()));
    EXPECT_EQ(DetectorModel(1).measurePath(), detector::bestMeasurePath());
    EXPECT_EQ(DetectorModel().measurePath(), detector::bestMeasurePath());
    const DetectorModel reference(1, MeasurePath::Reference);
    const DetectorModel portable(1, MeasurePath::Portable);
    EXPECT_EQ(reference.measurePath(), MeasurePath::Reference);
    EXPECT_EQ(portable.measurePath(), MeasurePath::Portable);
    for (const MeasurePath level : fast_test::kKernelLevels) {
        if (!detector::isMeasurePathSupported(level)) {
            EXPECT_THROW(DetectorModel(1, level), std::invalid_argument);
        }
    }
}

// The programs' one way to force a level: a name this processor runs, else the best.
TEST(FastMeasure, EnvironmentNamesALevelForThePrograms) {
    const char* saved = std::getenv("DETECTOR_MODEL_PATH");
    const std::string previous = saved ? saved : "";
    struct Row {
        const char* value;
        MeasurePath expected;
    };
    const Row rows[] = {
        {"reference", MeasurePath::Reference},
        {"portable", MeasurePath::Portable},
        {"avx512", detector::isMeasurePathSupported(MeasurePath::Avx512)
                       ? MeasurePath::Avx512
                       : detector::bestMeasurePath()},
        {"AVX2", detector::bestMeasurePath()},
        {"", detector::bestMeasurePath()},
    };
    for (const Row& row : rows) {
        setenv("DETECTOR_MODEL_PATH", row.value, 1);
        EXPECT_EQ(detector::measurePathFromEnvironment(), row.expected) << '"' << row.value << '"';
    }
    unsetenv("DETECTOR_MODEL_PATH");
    EXPECT_EQ(detector::measurePathFromEnvironment(), detector::bestMeasurePath());
    if (saved)
        setenv("DETECTOR_MODEL_PATH", previous.c_str(), 1);
}

} // namespace
