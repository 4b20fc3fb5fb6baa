/*
 * Runs the model's three measurements: variance, false-alarm count and detection count. Each
 * measurement first asks the fast layer for a kernel run. That layer returns nothing when the
 * path, sizes, scratch or gain are not ones it handles, and the measurement then falls back to the
 * sample-by-sample procedures. Both routes leave the noise generator's state, the filter taps and
 * FRecorder in the same condition, so later draws continue identically whichever route ran.
 */
#include "detector_model.h"

#include "fast_measure.h"
#include "setup.h"

#include <stdexcept>
#include <string>

namespace detector {

DetectorModel::DetectorModel() : m_path(bestMeasurePath()) {
    setDefaults(clockSeed());
}

DetectorModel::DetectorModel(std::uint32_t seed, MeasurePath path) : m_path(path) {
    // Checked before setDefaults, so an unsupported level fails before the generator is seeded or
    // scratch is allocated.
    if (!isMeasurePathSupported(path))
        throw std::invalid_argument("this processor lacks the " +
                                    std::string(measurePathName(path)) + " level");
    setDefaults(seed);
}

void DetectorModel::setDefaults(std::uint32_t seed) {
    m_noise.RandomSeed(seed);
    FGain = 1.0;
    FTrialCount = kTrialCount;
    FSamplesPerTrial = kSamplesPerTrial;
    FVarianceSamples = kVarianceSamples;
    // The filter length equals the samples per trial, which the kernels require of both values.
    FFilter.Allocate(FSamplesPerTrial);
    FRecorder = 0.0;
    FThreshold = 25.0;
    // The kernels reject any scratch span shorter than scratchDoubles(), so this size is what lets
    // the fast path run.
    m_fastScratch.assign(fast::scratchDoubles(), 0.0);
}

fast::RunInput DetectorModel::runInput() const {
    return {m_noise.state(),  FGain,      FThreshold, FSamplesPerTrial, FFilter.count(),
            FVarianceSamples, FTrialCount};
}

std::span<double> DetectorModel::tapsOut() {
    return {FFilter.taps(), static_cast<std::size_t>(FFilter.count())};
}

double DetectorModel::recorderMean() const {
    // Divides with a 64-bit significand and stores the quotient as a double, as every stored value
    // of the model is.
    return divStored(FRecorder, static_cast<double>(FVarianceSamples));
}

double DetectorModel::MeasureVariance() {
    const auto run = fast::measureVariance(m_path, runInput(), m_fastScratch, tapsOut());
    if (!run)
        return measureVarianceStepwise();
    FRecorder = run->recorder;
    // Advances the generator past every sample the kernel drew, so the next measurement draws what
    // it would have after the stepwise run.
    m_noise.setState(run->state);
    return recorderMean();
}

std::int32_t DetectorModel::CountFalseAlarms() {
    return countTrialsAbove(false);
}

std::int32_t DetectorModel::CountDetections() {
    return countTrialsAbove(true);
}

std::int32_t DetectorModel::countTrialsAbove(bool signalOn) {
    if (const auto run =
            fast::countTrialsAbove(m_path, runInput(), signalOn, m_fastScratch, tapsOut())) {
        m_noise.setState(run->state);
        return run->count;
    }
    std::int32_t count = 0;
    for (std::int32_t trial = 0; trial < FTrialCount; ++trial)
        if (lastOutputStepwise(signalOn) > FThreshold)
            ++count;
    return count;
}

void DetectorModel::lastOutputs(bool signalOn, std::span<double> outputs) {
    // Checked before either route, so neither writes a partial result.
    if (outputs.size() != static_cast<std::size_t>(FTrialCount))
        throw std::invalid_argument("lastOutputs needs room for exactly FTrialCount outputs");
    if (const auto run = fast::countTrialsAbove(m_path, runInput(), signalOn, m_fastScratch,
                                                tapsOut(), outputs)) {
        m_noise.setState(run->state);
        return;
    }
    for (double& y : outputs)
        y = lastOutputStepwise(signalOn);
}

TrialTrace DetectorModel::traceTrial(bool signalOn) {
    TrialTrace trace;
    trace.inputs.reserve(static_cast<std::size_t>(FSamplesPerTrial));
    trace.outputs.reserve(static_cast<std::size_t>(FSamplesPerTrial));
    FFilter.Reset();
    for (std::int32_t i = 0; i < FSamplesPerTrial; ++i) {
        trace.inputs.push_back(storedInput(m_noise.Noise(FGain), signalOn));
        trace.outputs.push_back(FFilter.Process(trace.inputs.back()));
    }
    return trace;
}

double DetectorModel::measureVarianceStepwise() {
    FFilter.Reset();
    FRecorder = 0.0;
    // These outputs only fill the filter and are discarded; only the next FVarianceSamples squares
    // reach the recorder.
    for (std::int32_t i = 0; i < FSamplesPerTrial; ++i)
        FFilter.Process(toDouble(m_noise.Noise(FGain)));
    for (std::int32_t i = 0; i < FVarianceSamples; ++i) {
        const double y = FFilter.Process(toDouble(m_noise.Noise(FGain)));
        FRecorder = addStored(FRecorder, mulStored(y, y));
    }
    return recorderMean();
}

// One trial: a reset filter fed FSamplesPerTrial samples, of which only the last output counts.
double DetectorModel::lastOutputStepwise(bool signalOn) {
    // The reset makes each trial independent of the samples of the one before.
    FFilter.Reset();
    double y = 0.0;
    for (std::int32_t i = 0; i < FSamplesPerTrial; ++i)
        y = FFilter.Process(storedInput(m_noise.Noise(FGain), signalOn));
    return y;
}

} // namespace detector
