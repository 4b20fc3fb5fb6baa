// The fast measurements: the same results as the straightforward procedures, bit for bit, from
// vectorised kernels of a chosen instruction-set level. Values in, values out: a run takes the
// generator state, the gain, the threshold and the sizes, and hands back the total or the count,
// the state after it and the taps; the model applies them.
#pragma once

#include "measure_path.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace detector::fast {

struct SampleScaling;

// What a run takes in: the model's state as the straightforward procedure would read it.
struct RunInput {
    std::uint64_t state = 0; // the generator's state before the run
    double gain = 0.0;
    double threshold = 0.0;           // counting runs only
    std::int32_t samplesPerTrial = 0; // also the variance run's warm-up
    std::int32_t filterTaps = 0;
    std::int32_t varianceOutputs = 0;
    std::int32_t trialCount = 0;
};

struct VarianceRun {
    double recorder = 0.0; // the running sum of the squared outputs
    std::uint64_t state = 0;
};

struct CountingRun {
    std::int32_t count = 0; // trials whose last output lies above the threshold
    std::uint64_t state = 0;
};

// The scratch room a model keeps for the fast measurements, in doubles.
std::size_t scratchDoubles();

// Each runs on the given kernel level and returns its results, having written the filter's taps
// after the run into `taps` (newest first, filterTaps of them); or returns nullopt, writing
// nothing, for the reference path or an input outside what the kernels are made for.
std::optional<VarianceRun> measureVariance(MeasurePath path, const RunInput& input,
                                           std::span<double> scratch, std::span<double> taps);
// With `outputs` not empty (trialCount of them), also writes there the last filter output of
// every trial, in the order of the trials.
std::optional<CountingRun> countTrialsAbove(MeasurePath path, const RunInput& input, bool signalOn,
                                            std::span<double> scratch, std::span<double> taps,
                                            std::span<double> outputs = {});

// How the kernels form the samples for a gain, with the scale the gain's run takes.
SampleScaling sampleScalingFor(double gain);

// One stored noise sample from its sum of uniforms, in the double-extended arithmetic: the
// fallback for the rare lanes the kernels cannot settle.
double recomputeSample(double sum, double gain, bool signalOn);

// 1/sqrt 2 (of the 64-bit sqrt 2) as high + low, to about 2^-105.
struct InversePair {
    double high;
    double low;
};
InversePair inverseSqrt2();

} // namespace detector::fast
