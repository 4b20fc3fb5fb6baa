// The students' variants of the lab manual's four tasks: the gains, thresholds and false-alarm
// probabilities each variant works with, and which task a measurement of a variant belongs to.
#pragma once

#include "model/setup.h"
#include "trial_draws.h"
#include "value_range.h"

#include <array>
#include <optional>
#include <span>

namespace detector::analysis {

inline constexpr int kVariantCount = 30;
// The largest variant number a session takes; numbers past the table go round it again.
inline constexpr int kMaxVariantNumber = 99;

struct Variant {
    int number = 0;
    std::array<double, 5> varianceGains{};  // task 1: the variance against K
    double falseAlarmGain = 0.0;            // task 2: the false alarms against H, at this K
    double falseAlarmTarget = 0.0;          // task 2: the false-alarm probability to find H for
    std::array<double, 5> detectionGains{}; // task 3: the detections against K
    double detectionFalseAlarm = 0.0;       // task 3: the false-alarm probability that fixes H
    std::array<double, 3> rocGains{};       // task 4: the operating characteristics
    int curveRuns = 0;                      // the runs of 1000 trials of the analysis window
};

// The variants 1 to kVariantCount, in order.
const std::array<Variant, kVariantCount>& variants();
// The table's variant for a variant number: number N uses row (N − 1) mod kVariantCount + 1;
// none outside 1…kMaxVariantNumber.
std::optional<Variant> findVariant(int number);

// Task 2's thresholds: from one standard deviation of the noise output (10·K mV) to 3.5 of them
// in quarters, each the double nearest its decimal.
SweptRange falseAlarmThresholds(const Variant& variant);
// Task 4's thresholds: from 0 past the pulse's output by four standard deviations of the
// largest K, in steps of 2 mV.
SweptRange rocThresholds(const Variant& variant);
// A threshold as the student types it into the bench's four-character field: rounded to 0.1 mV
// below 100 mV («99,9»), to 1 mV from 100 mV on («131»).
double typedThreshold(double threshold);
// The step that typedThreshold rounds the threshold to: 0.1 or 1 mV.
double typedThresholdStep(double threshold);
// The Neyman–Pearson threshold for the false-alarm probability at K as the manual writes it,
// H = 10·K·z with Q(z) = the probability, rounded as typedThreshold rounds it.
double neymanPearsonThreshold(double gain, double falseAlarm);
// Whether a threshold is the Neyman–Pearson one for the false-alarm probability at K as the
// student types it: within the step that threshold is typed to.
bool nearNeymanPearson(double gain, double falseAlarm, double threshold);

// The task (1 to 4) of the variant that measures the setup at K and H, or none when these are
// not the variant's: the variance at a gain of task 1 (any H); the false alarms at task 2's K
// over its thresholds or at the threshold of its target, at a gain of task 3 with its
// Neyman–Pearson threshold, or at a gain of task 4 over its thresholds (the check points of its
// curves); the detections at a gain of task 3 with that threshold, or at a gain of task 4 over
// its thresholds. A threshold typed by the student matches the Neyman–Pearson one within the
// step it is typed to.
std::optional<int> variantTask(const Variant& variant, Setup setup, double gain, double threshold);

// A curve of the analysis window at one K (a series swept over H, or over K when overGains).
struct CurveRun {
    SeriesKind kind = SeriesKind::FalseAlarm;
    bool overGains = false;
    double gain = 0.0;
};

// How much of a task is done: the readings made of those its steps ask for.
struct TaskProgress {
    int task = 0;
    int done = 0;
    int asked = 0;
};

// What each task of the variant asks for and how much of it the readings do. Task 1: five
// readings at each of its five K (25). Task 2: one at each H of its sweep, one at the threshold of
// its target and its curve in the analysis window (13 for eleven H). Task 3: Pпо and Pлт at each
// of its five K at the Neyman–Pearson threshold (10). Task 4: the operating characteristic at
// each of its three K, and its two check points, Pлт and Pпо at one H of its range for one of its
// K (5). A reading repeated beyond what is asked counts once; a reading may count for two tasks
// whose points coincide. A measurement counts by its setup, K and H.
std::array<TaskProgress, 4> taskProgress(const Variant& variant,
                                         std::span<const Measurement> readings,
                                         std::span<const CurveRun> curves);

} // namespace detector::analysis
