// Drawing the trials of a series from a model: the last outputs of runs of counting measurements,
// the counts of a gain series and the noise-then-signal trials of an ROC series, each with a
// callback after every run that reports progress and may stop the drawing.
#pragma once

#include "model/detector_model.h"
#include "series.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace detector::analysis {

// Called after each run of the model's FTrialCount trials with the number of runs drawn so far
// in this call; returning false stops the drawing there.
using RunCallback = std::function<bool(long runsDone)>;

// The last outputs of runs counting measurements in a row, each of the model's FTrialCount,
// or nothing when the callback stopped the drawing.
std::optional<std::vector<double>> runOutputs(DetectorModel& model, long runs, bool signalOn,
                                              const RunCallback& onRun = {});

// Called with a gain's count as soon as that gain's runs are done.
using CountCallback = std::function<void(std::int64_t count)>;

// Each gain in turn draws its own runs counting measurements at its threshold (thresholds[i] for
// gains[i]), as a list of those measurements would; the count of each gain, or nothing when
// stopped. The run callback counts runs over all gains, up to gains.size() * runs; the count
// callback hears of each gain's count in turn.
std::optional<std::vector<std::int64_t>> gainCounts(DetectorModel& model,
                                                    std::span<const double> gains,
                                                    std::span<const double> thresholds, long runs,
                                                    bool signalOn, const RunCallback& onRun = {},
                                                    const CountCallback& onCount = {});

// The trials of an ROC series: first runs measurements without the signal, then as many with
// it, from the same model. The callback counts runs over both, up to 2 * runs.
struct RocOutputs {
    std::vector<double> noise;
    std::vector<double> signal;
};
std::optional<RocOutputs> rocOutputs(DetectorModel& model, long runs,
                                     const RunCallback& onRun = {});

} // namespace detector::analysis

namespace detector::analysis {

enum class SeriesKind { FalseAlarm, Detection, Roc };

// A whole series as one call asks for it: its kind, the seed of its own model, the runs of
// FTrialCount trials, and the gains and thresholds: a range in one of them (for an ROC, in the
// thresholds), the other holding one value.
struct SeriesRequest {
    SeriesKind kind = SeriesKind::FalseAlarm;
    std::uint32_t seed = 0;
    long runs = 1;
    std::vector<double> gains{1.0};
    std::vector<double> thresholds{25.0};
    bool overGains = false; // the range is in the gains
    MeasurePath path = bestMeasurePath();
    // How many threads draw it; the rows are the same for any number.
    unsigned threads = 1;
    // Over gains: the false-alarm probability held, which gives each gain the threshold that
    // the bench's theory says has it (the Neyman–Pearson threshold); the thresholds are then
    // unused. Only for detections.
    std::optional<double> falseAlarm;
};

// The threshold of each gain of a series over gains, in their order: each gain's Neyman–Pearson
// threshold for the false-alarm probability held, or else the request's one threshold.
std::vector<double> gainThresholds(const SeriesRequest& request);

// The rows of a series: counts for false alarms or detections, pairs for an ROC.
struct SeriesRows {
    std::vector<CountRow> counts;
    std::vector<RocRow> roc;
};

// The sum of every count in the series' table, the journal's «Итог серии»: the false alarms or
// detections of each row, for an ROC both.
std::int64_t seriesTotal(const SeriesRows& rows);

// The most runs of FTrialCount trials that one call may ask for over all its series: 10^8
// trials, about five minutes on one core of a current desktop (kSecondsPerRun). A series over
// gains draws runs for every gain, so a wide range with many runs would take days.
inline constexpr long kMaxSeriesRunTotal = 100000;
// One run of 1000 trials of 100 samples, measured on one core of a current desktop; for
// estimates of how long a series takes.
inline constexpr double kSecondsPerRun = 0.003;

// The number of runs a series reports to its callback.
long seriesRunCount(const SeriesRequest& request);

// Called with each row of a series over gains as soon as that gain's runs are done.
using RowCallback = std::function<void(const CountRow& row)>;

// Draws the series with a model of its own seeded from the request: over several thresholds the
// trials are drawn once and counted at each; over several gains each gain draws its own runs in
// turn, and its row goes to onGainRow at once; an ROC draws the noise-only trials first, then as
// many with the signal. Nothing when the callback stopped it.
std::optional<SeriesRows> drawSeries(const SeriesRequest& request, const RunCallback& onRun = {},
                                     const RowCallback& onGainRow = {});

// The request for its own gain, then a copy of it for each of the other gains, in their order:
// the series of one curve for each gain compared.
std::vector<SeriesRequest> requestPerGain(const SeriesRequest& request,
                                          std::span<const double> otherGains);

// The runs that the series of the requests report together.
long seriesRunCount(std::span<const SeriesRequest> requests);

// Draws the series one after another, each with a model of its own as drawSeries draws it; the
// callback counts runs over all of them. The rows of each in the requests' order, or nothing
// when the callback stopped the drawing.
std::optional<std::vector<SeriesRows>> drawSeriesInTurn(std::span<const SeriesRequest> requests,
                                                        const RunCallback& onRun = {});

} // namespace detector::analysis
