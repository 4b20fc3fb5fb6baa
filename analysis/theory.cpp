#include "theory.h"

#include "model/extended_arithmetic.h"
#include "model/noise_source.h"

#include <boost/math/distributions/gamma.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace detector::analysis {

namespace {

constexpr std::int64_t kModulus = NoiseSource::kRemainderModulus;
// RandomNext returns 31 bits, each value equally often over the generator's period.
constexpr std::int64_t kValues = std::int64_t{1} << 31;
constexpr std::int64_t kTerms = NoiseSource::kTermsPerSample;

// How many of the 2^31 values v leave the remainder r: one more for the remainders below
// 2^31 mod 100000 = 83648.
std::int64_t remainderWeight(std::int64_t r) {
    return kValues / kModulus + (r < kValues % kModulus ? 1 : 0);
}

TermMoments sumTermMoments() {
    // A term is r/M - 1/2 = (2r - M) / 2M; the numerators sum exactly in integers.
    std::int64_t numerator = 0;
    for (std::int64_t r = 0; r < kModulus; ++r)
        numerator += remainderWeight(r) * (2 * r - kModulus);
    TermMoments m;
    const Extended modulus(kModulus);
    const Extended values(kValues);
    m.mean = Extended(numerator) / (Extended(2.0) * modulus * values);
    for (std::int64_t r = 0; r < kModulus; ++r) {
        const Extended p = Extended(remainderWeight(r)) / values;
        const Extended d = Extended(2 * r - kModulus) / (Extended(2.0) * modulus) - m.mean;
        m.variance += p * d * d;
        m.third += p * d * d * d;
        m.fourth += p * d * d * d * d;
    }
    return m;
}

Extended square(Extended x) {
    return x * x;
}

// The filter's taps, the samples that one output sums.
Extended taps() {
    return Extended(kSamplesPerTrial);
}

// With the pulse on, a sample is 1 + noise stored as a double. The noise of a sample is at most
// K * kTerms/2 / sqrt2 (every term at -1/2); while that stays below half the spacing of doubles
// just below 1, every sample is stored as exactly 1 and every output is exactly kSamplesPerTrial,
// however the normal law would spread it.
bool pulseUnmoved(double gain) {
    const Extended largestNoise =
        Extended(gain) * (Extended(kTerms) / Extended(2.0)) / kExtendedSqrt2;
    return largestNoise < Extended(std::numeric_limits<double>::epsilon() / 4.0);
}

} // namespace

const TermMoments& termMoments() {
    static const TermMoments moments = sumTermMoments();
    return moments;
}

SampleCumulants sampleCumulants(double gain) {
    // A sample is K/sqrt2 times the sum of kTerms independent terms: cumulants add over the
    // terms and the k-th scales with (K/sqrt2)^k.
    const TermMoments& t = termMoments();
    const Extended c = Extended(gain) / kExtendedSqrt2;
    const Extended terms(kTerms);
    SampleCumulants s;
    s.mean = terms * t.mean * c;
    s.variance = terms * t.variance * c * c;
    s.third = terms * t.third * c * c * c;
    s.fourth = terms * (t.fourth - Extended(3.0) * square(t.variance)) * square(c * c);
    return s;
}

double outputMean(double gain, bool signalOn) {
    const Extended pulse(signalOn ? kSamplesPerTrial : 0);
    return toDouble(taps() * sampleCumulants(gain).mean + pulse);
}

double outputSd(double gain) {
    return toDouble(squareRoot(taps() * sampleCumulants(gain).variance));
}

double expectedVarianceReading(double gain) {
    const SampleCumulants s = sampleCumulants(gain);
    return toDouble(square(taps() * s.mean) + taps() * s.variance);
}

double varianceReadingSd(double gain) {
    // Outputs s and t share n = max(0, kSamplesPerTrial - |s - t|) samples; sum n and n^2 over all
    // pairs.
    const Extended outputs(kVarianceSamples);
    const Extended two(2.0);
    Extended pairs = outputs * taps();
    Extended pairsSquared = outputs * taps() * taps();
    for (int d = 1; d < kSamplesPerTrial; ++d) {
        const Extended shared(kSamplesPerTrial - d);
        pairs += two * (outputs - Extended(d)) * shared;
        pairsSquared += two * (outputs - Extended(d)) * shared * shared;
    }
    const SampleCumulants s = sampleCumulants(gain);
    const Extended m = taps() * s.mean;
    const Extended four(4.0);
    const Extended linear = four * m * m * s.variance + four * m * s.third + s.fourth;
    const Extended variance =
        (linear * pairs + two * square(s.variance) * pairsSquared) / square(outputs);
    return toDouble(squareRoot(variance));
}

Interval varianceReadingRange(double gain, double confidence) {
    if (!(confidence > 0.0 && confidence < 1.0))
        throw std::invalid_argument("a confidence must lie strictly between 0 and 1");
    const double mean = expectedVarianceReading(gain);
    const double sd = varianceReadingSd(gain);
    if (!(sd > 0.0))
        return {mean, mean};
    // A mean of many correlated squares: a gamma law with the same mean and variance, of shape
    // (mean/sd)^2 and scale sd^2/mean. The scale is applied after the quantiles, as sd times
    // sd/mean: at a gain below about 1e-100 sd^2 alone underflows to zero.
    const double ratio = sd / mean;
    const boost::math::gamma_distribution<double> unitScale(1.0 / (ratio * ratio));
    const double tail = (1.0 - confidence) / 2.0;
    return {quantile(unitScale, tail) * ratio * sd, quantile(unitScale, 1.0 - tail) * ratio * sd};
}

double exceedProbability(double gain, double threshold, bool signalOn) {
    if (signalOn && pulseUnmoved(gain))
        return kSamplesPerTrial > threshold ? 1.0 : 0.0;
    const double mean = outputMean(gain, signalOn);
    const double sd = outputSd(gain);
    if (!(sd > 0.0))
        return mean > threshold ? 1.0 : 0.0;
    return 0.5 * std::erfc((threshold - mean) / (sd * std::sqrt(2.0)));
}

double falseAlarmProbability(double gain, double threshold) {
    return exceedProbability(gain, threshold, false);
}

double detectionProbability(double gain, double threshold) {
    return exceedProbability(gain, threshold, true);
}

double thresholdForFalseAlarm(double gain, double probability) {
    if (!(probability > 0.0 && probability < 1.0))
        throw std::invalid_argument("a probability must lie strictly between 0 and 1");
    const double mean = outputMean(gain, false);
    const double sd = outputSd(gain);
    return mean + sd * std::sqrt(2.0) * boost::math::erfc_inv(2.0 * probability);
}

double signalToNoise(double gain) {
    return 10.0 / gain;
}

double detectionAtFalseAlarm(double signalToNoise, double falseAlarm) {
    const double gain = 10.0 / signalToNoise;
    return detectionProbability(gain, thresholdForFalseAlarm(gain, falseAlarm));
}

} // namespace detector::analysis
