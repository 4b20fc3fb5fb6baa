/*
 * Draws the trials of a series from a DetectorModel and turns them into rows. drawSeries picks the
 * path by kind: an ROC draws noise-only outputs, then signal outputs; a series over gains counts
 * each gain's runs at its own threshold; any other series draws outputs once and counts them at
 * every threshold. With more than one thread the side-by-side draws are used instead of the model
 * built here. Every run reports a running total to the callback, and a false return ends the
 * drawing with none; drawSeriesInTurn offsets each series' total by the runs of those before it.
 */
#include "trial_draws.h"

#include "parallel_draws.h"
#include "theory.h"

#include <utility>

namespace detector::analysis {

namespace {

// Draws runs measurements into outputs, calling back with first + the runs done so far.
bool drawRuns(DetectorModel& model, bool signalOn, std::span<double> outputs, long runs, long first,
              const RunCallback& onRun) {
    // Run r fills the slice starting at r * FTrialCount, so outputs must hold runs * FTrialCount
    // values, as outputRoom gives.
    const auto trials = static_cast<std::size_t>(model.FTrialCount);
    for (long run = 0; run < runs; ++run) {
        model.lastOutputs(signalOn,
                          outputs.subspan(trials * static_cast<std::size_t>(run), trials));
        // The total passed on starts after first: with runs = 3, the ROC's noise pass reports 1..3
        // and its signal pass 4..6.
        if (onRun && !onRun(first + run + 1))
            return false;
    }
    return true;
}

std::vector<double> outputRoom(const DetectorModel& model, long runs) {
    return std::vector<double>(static_cast<std::size_t>(model.FTrialCount) *
                               static_cast<std::size_t>(runs));
}

} // namespace

std::optional<std::vector<double>> runOutputs(DetectorModel& model, long runs, bool signalOn,
                                              const RunCallback& onRun) {
    std::vector<double> outputs = outputRoom(model, runs);
    if (!drawRuns(model, signalOn, outputs, runs, 0, onRun))
        return std::nullopt;
    return outputs;
}

std::optional<std::vector<std::int64_t>>
gainCounts(DetectorModel& model, std::span<const double> gains, std::span<const double> thresholds,
           long runs, bool signalOn, const RunCallback& onRun, const CountCallback& onCount) {
    std::vector<std::int64_t> counts;
    counts.reserve(gains.size());
    long done = 0;
    for (std::size_t i = 0; i < gains.size(); ++i) {
        // Switches K and H before the gain's runs; thresholds needs an entry for every gain.
        model.use({gains[i], thresholds[i]});
        std::int64_t count = 0;
        for (long run = 0; run < runs; ++run) {
            count += signalOn ? model.CountDetections() : model.CountFalseAlarms();
            // done counts across gains: 2 gains of 5 runs report 1 to 10.
            if (onRun && !onRun(++done))
                return std::nullopt;
        }
        counts.push_back(count);
        // Reported before the next gain starts, so a row can be shown while later gains are still
        // drawn.
        if (onCount)
            onCount(count);
    }
    return counts;
}

std::optional<RocOutputs> rocOutputs(DetectorModel& model, long runs, const RunCallback& onRun) {
    RocOutputs outputs{outputRoom(model, runs), outputRoom(model, runs)};
    // The signal trials are drawn only if the noise pass was not stopped.
    if (!drawRuns(model, false, outputs.noise, runs, 0, onRun) ||
        !drawRuns(model, true, outputs.signal, runs, runs, onRun))
        return std::nullopt;
    return outputs;
}

} // namespace detector::analysis

namespace detector::analysis {

std::int64_t seriesTotal(const SeriesRows& rows) {
    std::int64_t total = 0;
    for (const CountRow& row : rows.counts)
        total += row.count;
    for (const RocRow& row : rows.roc)
        total += row.falseAlarms + row.detections;
    return total;
}

std::vector<double> gainThresholds(const SeriesRequest& request) {
    // Without a held false-alarm probability every gain shares the first threshold, so thresholds
    // must not be empty.
    if (!request.falseAlarm)
        return std::vector<double>(request.gains.size(), request.thresholds.front());
    std::vector<double> thresholds;
    // thresholdForFalseAlarm throws std::invalid_argument unless the probability lies strictly
    // between 0 and 1.
    for (const double gain : request.gains)
        thresholds.push_back(thresholdForFalseAlarm(gain, *request.falseAlarm));
    return thresholds;
}

long seriesRunCount(const SeriesRequest& request) {
    if (request.kind == SeriesKind::Roc)
        return 2 * request.runs;
    // For example 100 runs over 5 gains report 500; a series over thresholds reports runs once.
    return request.runs * (request.overGains ? static_cast<long>(request.gains.size()) : 1);
}

std::optional<SeriesRows> drawSeries(const SeriesRequest& request, const RunCallback& onRun,
                                     const RowCallback& onGainRow) {
    DetectorModel model(request.seed, request.path);
    const double gain = request.gains.front();
    // The single-thread model starts at the first gain; gainCounts later resets it for each gain.
    model.useGain(gain);
    // One thread draws with the model above; more draw each run at its own position.
    const bool sideBySide = request.threads > 1;
    const DrawStart start{request.seed, request.path, gain, request.threads};
    SeriesRows rows;
    if (request.kind == SeriesKind::Roc) {
        std::optional<RocOutputs> outputs = sideBySide
                                                ? rocOutputsSideBySide(start, request.runs, onRun)
                                                : rocOutputs(model, request.runs, onRun);
        if (!outputs)
            return std::nullopt;
        rows.roc =
            rocSeries(outputs->noise, outputs->signal, gain, request.thresholds, request.threads);
        return rows;
    }
    const bool signalOn = request.kind == SeriesKind::Detection;
    if (request.overGains) {
        const std::vector<double> thresholds = gainThresholds(request);
        // Computed in 64 bits so that runs times FTrialCount cannot overflow a long.
        const std::int64_t trials = std::int64_t{request.runs} * model.FTrialCount;
        std::size_t done = 0;
        // onCount hears each gain's count in order, so done is the index of the gain just
        // finished.
        const CountCallback onCount = [&](std::int64_t count) {
            if (onGainRow)
                onGainRow(countRow(request.gains[done], thresholds[done], signalOn, count, trials));
            ++done;
        };
        const auto counts = sideBySide
                                ? gainCountsSideBySide(start, request.gains, thresholds,
                                                       request.runs, signalOn, onRun, onCount)
                                : gainCounts(model, request.gains, thresholds, request.runs,
                                             signalOn, onRun, onCount);
        if (!counts)
            return std::nullopt;
        rows.counts = gainSeries(request.gains, *counts, thresholds, trials, signalOn);
        return rows;
    }
    std::optional<std::vector<double>> outputs =
        sideBySide ? runOutputsSideBySide(start, request.runs, signalOn, onRun)
                   : runOutputs(model, request.runs, signalOn, onRun);
    if (!outputs)
        return std::nullopt;
    rows.counts = thresholdSeries(*outputs, gain, signalOn, request.thresholds, request.threads);
    return rows;
}

std::vector<SeriesRequest> requestPerGain(const SeriesRequest& request,
                                          std::span<const double> otherGains) {
    // The first request keeps all its gains; each copy keeps everything else but holds just one
    // other gain.
    std::vector<SeriesRequest> requests{request};
    for (const double gain : otherGains) {
        requests.push_back(request);
        requests.back().gains = {gain};
    }
    return requests;
}

long seriesRunCount(std::span<const SeriesRequest> requests) {
    long total = 0;
    for (const SeriesRequest& request : requests)
        total += seriesRunCount(request);
    return total;
}

std::optional<std::vector<SeriesRows>> drawSeriesInTurn(std::span<const SeriesRequest> requests,
                                                        const RunCallback& onRun) {
    std::vector<SeriesRows> sets;
    long before = 0;
    for (const SeriesRequest& request : requests) {
        // The wrapper adds the runs of earlier series; without onRun it never stops.
        std::optional<SeriesRows> rows =
            drawSeries(request, [&](long done) { return !onRun || onRun(before + done); });
        if (!rows)
            return std::nullopt;
        sets.push_back(std::move(*rows));
        // Advances by the runs this series reports, so the next series continues the same count.
        before += seriesRunCount(request);
    }
    return sets;
}

} // namespace detector::analysis
