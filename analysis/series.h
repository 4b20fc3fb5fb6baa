// Rows of counts over a range of thresholds or gains, and ROC pairs, each with its estimate,
// exact interval and theory, built from plain trial outputs and counts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace detector::analysis {

struct CountRow {
    double gain = 0.0;
    double threshold = 0.0;
    std::int64_t trials = 0;
    std::int64_t count = 0;
    double estimate = 0.0; // count / trials
    double low = 0.0;      // the exact 95 % interval of the probability
    double high = 0.0;
    double theory = 0.0; // the probability by the theory of the bench
};

struct RocRow {
    double gain = 0.0;
    double threshold = 0.0;
    std::int64_t trials = 0; // of each kind: noise alone, and signal plus noise
    std::int64_t falseAlarms = 0;
    double pfa = 0.0;
    double pfaLow = 0.0;
    double pfaHigh = 0.0;
    double pfaTheory = 0.0;
    std::int64_t detections = 0;
    double pd = 0.0;
    double pdLow = 0.0;
    double pdHigh = 0.0;
    double pdTheory = 0.0;
};

// One row from a count of trials whose last output lay above the threshold.
CountRow countRow(double gain, double threshold, bool signalOn, std::int64_t count,
                  std::int64_t trials);

// Sorts trial outputs ascending, with any NaN after all numbers, for countAbove.
void sortOutputs(std::span<double> outputs);
// How many of the sorted outputs lie strictly above the threshold, as the counting setups
// compare: an output equal to it, and a NaN, are not counted.
std::int64_t countAbove(std::span<const double> sortedOutputs, double threshold);

// A row for each threshold, all counted from the same trial outputs (sorted here in place).
// More than one thread builds the rows side by side; the rows are the same on any number.
std::vector<CountRow> thresholdSeries(std::span<double> outputs, double gain, bool signalOn,
                                      std::span<const double> thresholds, unsigned threads = 1);

// A row for each gain, from the count that gain's own trials gave at its threshold (counts[i]
// and thresholds[i] for gains[i]). Throws std::invalid_argument if the lengths differ.
std::vector<CountRow> gainSeries(std::span<const double> gains,
                                 std::span<const std::int64_t> counts,
                                 std::span<const double> thresholds, std::int64_t trialsPerGain,
                                 bool signalOn);

// False alarms and detections at each threshold, from noise-only and signal trial outputs of the
// same number (both sorted here in place). Throws std::invalid_argument if the numbers differ.
std::vector<RocRow> rocSeries(std::span<double> noiseOutputs, std::span<double> signalOutputs,
                              double gain, std::span<const double> thresholds,
                              unsigned threads = 1);

} // namespace detector::analysis
