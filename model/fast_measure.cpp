#include "fast_measure.h"

#include "extended_arithmetic.h"
#include "fast_kernels.h"
#include "generator_jump.h"
#include "noise_source.h"
#include "setup.h"

#include <array>
#include <cmath>

namespace detector::fast {

namespace {

// The kernels are made for the program's fixed sizes; other sizes take the reference path.
constexpr std::int32_t kTaps = kSamplesPerTrial;
constexpr std::int32_t kVarianceOutputs = kVarianceSamples;
constexpr std::int32_t kTrials = kTrialCount;
constexpr std::int32_t kLargestBatch = 128;
// Kernels may run their last batch of samples and of outputs past the end.
constexpr std::size_t kSampleRoom = kTaps + kVarianceOutputs + 2 * kLargestBatch;
constexpr std::size_t kSquaresRoom = kVarianceOutputs + kLargestBatch;
static_assert(kSampleRoom >= std::size_t{kTaps} * kLargestBatch);
constexpr std::int64_t kStepsPerSample = NoiseSource::kTermsPerSample;

const FastKernels* kernelsFor(MeasurePath path) {
    switch (path) {
    case MeasurePath::Reference:
        return nullptr;
    case MeasurePath::Portable:
        return &portableKernels();
#ifdef DETECTOR_X86_KERNELS
    case MeasurePath::Avx2:
        return &avx2Kernels();
    case MeasurePath::Avx512:
        return &avx512Kernels();
#else
    case MeasurePath::Avx2:
    case MeasurePath::Avx512:
        return nullptr;
#endif
    }
    return nullptr;
}

// A magnitude that keeps every value of the run far from overflow. The gains of the program,
// 0 to 1000, all pass.
bool gainIsSafe(double gain) {
    return std::fabs(gain) <= 0x1p100;
}

// Gains from 2^-100 to 2^100 keep every nonzero value of a run (samples from about 2^-170, squares
// from about 2^-444) far inside the normal doubles, where the kernels' exact steps hold. A smaller
// gain runs with every value times 2^576 (squares and recorder times 2^1152): its smallest values,
// on the grid 2^-1074 of the smallest doubles, then lie on 2^-498, their squares on 2^-996, and its
// largest, the recorder below 10^5 (849 * 2^-100)^2 * 2^1152 < 2^989, far below overflow. Scaling
// by a power of two is exact, and the extended format never underflows in the model, so the scaled
// run is the model's run times the scale, except where the model stores a value on the smallest
// doubles' grid: the kernels do that on the scaled grid. The filter's and the recorder's sums need
// nothing more: two multiples of 2^-1074 whose sum lies below 2^-1022 add exactly.
int scaleExponentFor(double gain) {
    const double k = std::fabs(gain);
    return k != 0.0 && k < 0x1p-100 ? 576 : 0;
}

// The kernels for an input they are made for, or null.
const FastKernels* kernelsForInput(MeasurePath path, const RunInput& input,
                                   std::span<const double> scratch, std::span<const double> taps) {
    const FastKernels* kernels = kernelsFor(path);
    if (!kernels || kernels->lanesPerBatch > kLargestBatch || input.samplesPerTrial != kTaps ||
        input.filterTaps != kTaps || taps.size() != std::size_t{kTaps} ||
        scratch.size() < scratchDoubles() || !gainIsSafe(input.gain))
        return nullptr;
    return kernels;
}

// Lane i starts `stretch` generator steps after lane i - 1; after its stretch a lane jumps over
// the stretches of the other lanes of its batch.
struct Lanes {
    std::array<std::uint64_t, kLargestBatch> states{};
    LaneStarts starts;

    Lanes(std::uint64_t state, std::int64_t stretch, std::int32_t lanes) {
        for (std::int32_t i = 0; i < lanes; ++i)
            states[static_cast<std::size_t>(i)] =
                generatorJump(static_cast<std::uint64_t>(stretch * i)).apply(state);
        const AffineStep jump = generatorJump(static_cast<std::uint64_t>(stretch * (lanes - 1)));
        starts = {states.data(), jump.multiplier, jump.increment};
    }
};

// The taps from the samples of the run, back from the run's scale (exact: they are doubles).
void loadTapsNewestFirst(std::span<double> taps, const double* oldestFirst, int scaleExponent) {
    for (std::int32_t i = 0; i < kTaps; ++i)
        taps[static_cast<std::size_t>(i)] = std::ldexp(oldestFirst[kTaps - 1 - i], -scaleExponent);
}

} // namespace

std::size_t scratchDoubles() {
    return kSampleRoom + kSquaresRoom;
}

InversePair inverseSqrt2() {
    static const InversePair pair = [] {
        // high is 1/R rounded to double; low is (1 - high R) / R, where the residual is formed
        // exactly from R = rHigh + rLow: high * rHigh by Dekker's product, high * rLow (at most
        // 64 bits) in extended precision.
        const Extended r = kExtendedSqrt2;
        const double high = toDouble(Extended(1.0) / r);
        const double rHigh = toDouble(r);
        const double rLow = toDouble(r - Extended(rHigh));
        const double p = high * rHigh;
        const auto splitHalves = [](double a) {
            const double c = a * 134217729.0;
            const double h = c - (c - a);
            return std::pair{h, a - h};
        };
        const auto [ah, al] = splitHalves(high);
        const auto [bh, bl] = splitHalves(rHigh);
        const double pError = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
        const Extended residual =
            ((Extended(1.0) - Extended(p)) - Extended(pError)) - Extended(high) * Extended(rLow);
        return InversePair{high, toDouble(residual * Extended(high))};
    }();
    return pair;
}

SampleScaling sampleScalingFor(double gain) {
    const InversePair inverse = inverseSqrt2();
    return {gain, std::ldexp(1.0, scaleExponentFor(gain)), inverse.high, inverse.low,
            recomputeSample};
}

double recomputeSample(double sum, double gain, bool signalOn) {
    return storedInput(scaledSample(gain, sum), signalOn);
}

std::optional<VarianceRun> measureVariance(MeasurePath path, const RunInput& input,
                                           std::span<double> scratch, std::span<double> taps) {
    const FastKernels* kernels = kernelsForInput(path, input, scratch, taps);
    if (!kernels || input.varianceOutputs != kVarianceOutputs)
        return std::nullopt;
    const Lanes lanes(input.state, kStepsPerSample, kernels->lanesPerBatch);
    VarianceJob job;
    job.lanes = lanes.starts;
    job.scaling = sampleScalingFor(input.gain);
    job.taps = kTaps;
    job.outputCount = kVarianceOutputs;
    job.samples = scratch.data();
    job.squares = scratch.data() + kSampleRoom;
    const double recorder = kernels->varianceRecorder(job);

    constexpr std::int32_t sampleCount = kTaps + kVarianceOutputs;
    const int scaleExponent = scaleExponentFor(input.gain);
    loadTapsNewestFirst(taps, job.samples + sampleCount - kTaps, scaleExponent);
    return VarianceRun{std::ldexp(recorder, -2 * scaleExponent),
                       generatorJump(kStepsPerSample * sampleCount).apply(input.state)};
}

std::optional<CountingRun> countTrialsAbove(MeasurePath path, const RunInput& input, bool signalOn,
                                            std::span<double> scratch, std::span<double> taps,
                                            std::span<double> outputs) {
    const FastKernels* kernels = kernelsForInput(path, input, scratch, taps);
    if (!kernels || input.trialCount != kTrials ||
        (!outputs.empty() && outputs.size() != std::size_t{kTrials}))
        return std::nullopt;
    constexpr std::int64_t stepsPerTrial = kStepsPerSample * kTaps;
    const Lanes lanes(input.state, stepsPerTrial, kernels->lanesPerBatch);
    CountingJob job;
    job.lanes = lanes.starts;
    const int scaleExponent = scaleExponentFor(input.gain);
    job.scaling = sampleScalingFor(input.gain);
    job.signalOn = signalOn;
    // An overflow to infinity keeps the comparison: the scaled outputs are finite.
    job.threshold = std::ldexp(input.threshold, scaleExponent);
    job.taps = kTaps;
    job.trialCount = kTrials;
    job.batchSamples = scratch.data();
    job.lastTrialSamples = scratch.data() + kSampleRoom;
    job.lastOutputs = outputs.empty() ? nullptr : outputs.data();
    const std::int32_t count = kernels->countTrials(job);

    // The outputs are doubles of the model's run times the scale, so scaling back is exact.
    if (scaleExponent != 0)
        for (double& y : outputs)
            y = std::ldexp(y, -scaleExponent);
    loadTapsNewestFirst(taps, job.lastTrialSamples, scaleExponent);
    return CountingRun{count, generatorJump(stepsPerTrial * kTrials).apply(input.state)};
}

} // namespace detector::fast
