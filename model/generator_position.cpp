/*
 * Turns a model's sizes into generator steps, at kTermsPerSample steps a sample, and puts a
 * freshly seeded generator at a given step with one jump rather than step by step.
 */
#include "generator_position.h"

#include "detector_model.h"
#include "generator_jump.h"

namespace detector {

namespace {

std::uint64_t sampleSteps(std::int64_t samples) {
    return static_cast<std::uint64_t>(samples) * NoiseSource::kTermsPerSample;
}

} // namespace

std::uint64_t countingRunSteps(const DetectorModel& model) {
    // The product is formed in 64 bits, so trials times samples cannot overflow a 32-bit int.
    return sampleSteps(std::int64_t{model.FTrialCount} * model.FSamplesPerTrial);
}

std::uint64_t measurementSteps(const DetectorModel& model, Setup setup) {
    if (setup == Setup::Variance)
        return sampleSteps(std::int64_t{model.FSamplesPerTrial} + model.FVarianceSamples);
    return countingRunSteps(model);
}

void startAt(DetectorModel& model, std::uint32_t seed, std::uint64_t position) {
    model.noise().RandomSeed(seed);
    model.noise().setState(fast::generatorJump(position).apply(model.noise().state()));
}

} // namespace detector
