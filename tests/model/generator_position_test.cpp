#include "model/generator_position.h"

#include "model/detector_model.h"
#include "model/generator_jump.h"
#include "model/setup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using detector::DetectorModel;
using Kind = detector::Setup;

// Each setup's measurement moves the generator by exactly the steps said, whatever the gain
// (a sample draws 24 steps at any K), on the straightforward path and on the kernels.
TEST(GeneratorPosition, MeasurementStepsAreTheStepsAMeasurementTakes) {
    for (const auto path : {detector::MeasurePath::Reference, detector::bestMeasurePath()})
        for (const Kind setup : {Kind::Variance, Kind::FalseAlarm, Kind::Detection})
            for (const double gain : {1.0, 0.0, 37.5}) {
                if (path == detector::MeasurePath::Reference && setup == Kind::Variance &&
                    gain != 1.0)
                    continue; // the straightforward variance is slow; one gain shows it there
                DetectorModel model(5, path);
                model.FGain = gain;
                const std::uint64_t before = model.noise().state();
                detector::measure(model, setup);
                EXPECT_EQ(model.noise().state(),
                          detector::fast::generatorJump(detector::measurementSteps(model, setup))
                              .apply(before))
                    << static_cast<int>(setup) << " K=" << gain;
            }
    const DetectorModel model(5);
    EXPECT_EQ(detector::measurementSteps(model, Kind::Variance), 100100u * 24u);
    EXPECT_EQ(detector::measurementSteps(model, Kind::FalseAlarm), 100000u * 24u);
    EXPECT_EQ(detector::countingRunSteps(model), 100000u * 24u);
}

// Starting P steps after seeding is the state P single steps reach; positions wrap at 2^64, the
// generator's period, so 2^64 - 1 steps are one step short of the seeded state again.
TEST(GeneratorPosition, StartAtEqualsSteppingForSmallAndHugePositions) {
    for (const std::uint32_t seed : {0u, 42u, 4294967295u}) {
        DetectorModel stepped(seed);
        for (std::uint64_t position = 0; position <= 3000; ++position) {
            if (position == 0 || position == 1 || position == 24 || position == 2999) {
                DetectorModel jumped(7);
                detector::startAt(jumped, seed, position);
                EXPECT_EQ(jumped.noise().state(), stepped.noise().state())
                    << seed << " at " << position;
            }
            stepped.noise().RandomNext();
        }
        const std::uint64_t seeded = DetectorModel(seed).noise().state();
        DetectorModel last(seed);
        detector::startAt(last, seed, std::numeric_limits<std::uint64_t>::max());
        last.noise().RandomNext();
        EXPECT_EQ(last.noise().state(), seeded) << seed;
        // Two huge jumps in a row are one jump of their sum, modulo 2^64.
        const std::uint64_t a = 0xF123456789ABCDEFull;
        const std::uint64_t b = 0x2000000000000123ull;
        DetectorModel twice(seed);
        detector::startAt(twice, seed, a);
        twice.noise().setState(detector::fast::generatorJump(b).apply(twice.noise().state()));
        DetectorModel once(seed);
        detector::startAt(once, seed, a + b);
        EXPECT_EQ(twice.noise().state(), once.noise().state()) << seed;
    }
}

// A measurement started at the position where a session stood before it reads what the
// session read, whatever came before.
TEST(GeneratorPosition, AMeasurementReplaysFromItsPositionAlone) {
    const Kind session[] = {Kind::Detection, Kind::Variance, Kind::FalseAlarm, Kind::FalseAlarm};
    const double gains[] = {3.0, 0.5, 1.5, 2.0};
    DetectorModel model(99);
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < std::size(session); ++i) {
        model.FGain = gains[i];
        const detector::Reading reading = detector::measure(model, session[i]);
        DetectorModel alone(1);
        detector::startAt(alone, 99, position);
        alone.FGain = gains[i];
        EXPECT_EQ(detector::measure(alone, session[i]), reading) << i;
        position += detector::measurementSteps(model, session[i]);
    }
}

} // namespace
