// What the bench should read if the model works as designed: the moments of a noise sample, of
// the filter output and of the variance reading, and the probabilities of the counting setups.
// README.md beside this file derives every formula.
#pragma once

#include "intervals.h"
#include "model/extended_arithmetic.h"
#include "model/setup.h"

namespace detector::analysis {

// The bench's sizes are the model's (setup.h): kSamplesPerTrial, the filter's taps, and
// kVarianceSamples, the filter outputs that one variance reading averages.

// The central moments of one term u - 0.5 of a noise sample, summed exactly over the
// generator's remainder distribution, in the model's double-extended arithmetic.
struct TermMoments {
    Extended mean{};
    Extended variance{};
    Extended third{};  // third central moment
    Extended fourth{}; // fourth central moment
};
const TermMoments& termMoments();

// The first four cumulants of one noise sample of gain K (mean, variance, third, fourth).
struct SampleCumulants {
    Extended mean{};
    Extended variance{};
    Extended third{};
    Extended fourth{};
};
SampleCumulants sampleCumulants(double gain);

// The mean and the standard deviation of a filter output over a full window, in mV; with the
// signal on, the pulse adds exactly kSamplesPerTrial to the mean.
double outputMean(double gain, bool signalOn);
double outputSd(double gain);

// The expected variance reading (mean square of kVarianceSamples outputs), in mV², the
// standard deviation of one reading, and the central range that holds a reading with the
// given probability.
double expectedVarianceReading(double gain);
double varianceReadingSd(double gain);
Interval varianceReadingRange(double gain, double confidence = kConfidence);

// The probability that a trial's last output lies above the threshold, by the normal tail. At a
// gain too small to move a pulse sample off 1 in a double (below about 6.5e-18) every output with
// the pulse is exactly 100, and the probability is 0 or 1 as the bench counts it.
double falseAlarmProbability(double gain, double threshold);
double detectionProbability(double gain, double threshold);
double exceedProbability(double gain, double threshold, bool signalOn);

// The threshold whose false-alarm probability is the given one. Throws std::invalid_argument
// unless 0 < probability < 1. With zero gain every output is 0 and 0 is returned.
double thresholdForFalseAlarm(double gain, double probability);

// The manual's q = 10/K: the pulse's output, 100 mV, over the noise output's standard deviation
// as the manual writes it, 10·K mV. Infinite at K = 0.
double signalToNoise(double gain);
// The detection probability at q = 10/K (K = 10/q) with the threshold whose false-alarm
// probability is the given one: the detection characteristic over q at that probability.
double detectionAtFalseAlarm(double signalToNoise, double falseAlarm);

} // namespace detector::analysis
