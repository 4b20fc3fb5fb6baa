#include "parallel_draws.h"

#include "model/generator_position.h"
#include "model/ordered_pieces.h"

#include <memory>

namespace detector::analysis {

namespace {

// Runs `runs` pieces side by side: piece i is run(model, i) on a thread's own model, its generator
// standing i counting runs after seeding and its gain start.gain; take(i, result) follows on the
// calling thread in the order of i.
template <class Run, class Take>
bool drawRuns(const DrawStart& start, std::size_t runs, const Run& run, const Take& take) {
    const auto makeWorker = [&] {
        return [&, model =
                       std::make_unique<DetectorModel>(start.seed, start.path)](std::size_t piece) {
            startAt(*model, start.seed, piece * countingRunSteps(*model));
            model->useGain(start.gain);
            return run(*model, piece);
        };
    };
    return orderedParallelMap(runs, start.threads, makeWorker, take);
}

// Reports run i + 1 of the call as done; false when the callback stops the drawing.
bool reportRun(const RunCallback& onRun, std::size_t piece) {
    return !onRun || onRun(static_cast<long>(piece) + 1);
}

std::size_t trialsPerRun(const DrawStart& start) {
    return static_cast<std::size_t>(DetectorModel(start.seed, start.path).FTrialCount);
}

} // namespace

std::optional<std::vector<double>> runOutputsSideBySide(const DrawStart& start, long runs,
                                                        bool signalOn, const RunCallback& onRun) {
    const std::size_t trials = trialsPerRun(start);
    std::vector<double> outputs(trials * static_cast<std::size_t>(runs));
    const auto run = [&](DetectorModel& model, std::size_t piece) {
        model.lastOutputs(signalOn, std::span(outputs).subspan(piece * trials, trials));
        return true;
    };
    if (!drawRuns(start, static_cast<std::size_t>(runs), run,
                  [&](std::size_t piece, bool) { return reportRun(onRun, piece); }))
        return std::nullopt;
    return outputs;
}

std::optional<std::vector<std::int64_t>>
gainCountsSideBySide(const DrawStart& start, std::span<const double> gains,
                     std::span<const double> thresholds, long runs, bool signalOn,
                     const RunCallback& onRun, const CountCallback& onCount) {
    const auto runsPerGain = static_cast<std::size_t>(runs);
    std::vector<std::int64_t> counts(gains.size(), 0);
    const auto run = [&](DetectorModel& model, std::size_t piece) {
        model.use({gains[piece / runsPerGain], thresholds[piece / runsPerGain]});
        return signalOn ? model.CountDetections() : model.CountFalseAlarms();
    };
    const auto take = [&](std::size_t piece, std::int32_t count) {
        counts[piece / runsPerGain] += count;
        // The pieces come in order: a gain's last run completes its count.
        if (onCount && piece % runsPerGain == runsPerGain - 1)
            onCount(counts[piece / runsPerGain]);
        return reportRun(onRun, piece);
    };
    if (!drawRuns(start, gains.size() * runsPerGain, run, take))
        return std::nullopt;
    return counts;
}

std::optional<RocOutputs> rocOutputsSideBySide(const DrawStart& start, long runs,
                                               const RunCallback& onRun) {
    const std::size_t trials = trialsPerRun(start);
    const auto noiseRuns = static_cast<std::size_t>(runs);
    RocOutputs outputs{std::vector<double>(trials * noiseRuns),
                       std::vector<double>(trials * noiseRuns)};
    // The noise-only runs first, then as many with the signal.
    const auto run = [&](DetectorModel& model, std::size_t piece) {
        const bool signalOn = piece >= noiseRuns;
        std::vector<double>& room = signalOn ? outputs.signal : outputs.noise;
        model.lastOutputs(signalOn, std::span(room).subspan((piece % noiseRuns) * trials, trials));
        return true;
    };
    if (!drawRuns(start, 2 * noiseRuns, run,
                  [&](std::size_t piece, bool) { return reportRun(onRun, piece); }))
        return std::nullopt;
    return outputs;
}

} // namespace detector::analysis
