// Drawing the trials of a series on several threads: each run of FTrialCount trials is a piece of
// its own, started at the generator position where one model drawing the runs in turn would
// stand, so the outputs and counts are those of trial_draws.h to the last bit on any number of
// threads. The callback is called on the calling thread, in the order of the runs.
#pragma once

#include "model/measure_path.h"
#include "trial_draws.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace detector::analysis {

// Where the draws start and how many threads draw them: each thread measures with a model of
// this seed and path, given the gain before each run.
struct DrawStart {
    std::uint32_t seed = 0;
    MeasurePath path = bestMeasurePath();
    double gain = 1.0;
    unsigned threads = 1;
};

// As runOutputs with a model seeded and given the gain as `start` says.
std::optional<std::vector<double>> runOutputsSideBySide(const DrawStart& start, long runs,
                                                        bool signalOn,
                                                        const RunCallback& onRun = {});

// As gainCounts with a model seeded as `start` says (its gain is not used).
std::optional<std::vector<std::int64_t>>
gainCountsSideBySide(const DrawStart& start, std::span<const double> gains,
                     std::span<const double> thresholds, long runs, bool signalOn,
                     const RunCallback& onRun = {}, const CountCallback& onCount = {});

// As rocOutputs with a model seeded and given the gain as `start` says.
std::optional<RocOutputs> rocOutputsSideBySide(const DrawStart& start, long runs,
                                               const RunCallback& onRun = {});

} // namespace detector::analysis
