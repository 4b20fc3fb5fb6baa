// The detector model: its state and the three measurements of the laboratory setups.
//
// A measurement runs on the model's kernel level when its sizes and gain are ones the kernels are
// made for, and otherwise, or on the reference path, through the straightforward procedures: the
// noise source, the filter's Reset and Process, the recorder's running sum. Both give the same
// readings, recorder, taps and generator state to the last bit.
#pragma once

#include "matched_filter.h"
#include "measure_path.h"
#include "noise_source.h"
#include "setup.h"

#include <cstdint>
#include <span>
#include <vector>

namespace detector {

namespace fast {
struct RunInput;
}

// One trial as it went by: the stored filter input of each sample and the output after it.
struct TrialTrace {
    std::vector<double> inputs;
    std::vector<double> outputs;
};

class DetectorModel {
public:
    // Seeds the generator from the calendar clock, as the program does at start, and measures on
    // the best kernel level of this processor.
    DetectorModel();
    // Seeds the generator with a chosen seed and measures on the given path. Throws
    // std::invalid_argument for a kernel level this processor lacks.
    explicit DetectorModel(std::uint32_t seed, MeasurePath path = bestMeasurePath());

    // The mean square of FVarianceSamples filter outputs; leaves their sum in FRecorder.
    double MeasureVariance();
    // The number of noise-only trials whose last filter output exceeds FThreshold.
    std::int32_t CountFalseAlarms();
    // The number of signal-plus-noise trials whose last filter output exceeds FThreshold.
    std::int32_t CountDetections();

    // The last filter output of each of FTrialCount trials, drawn as CountFalseAlarms (signal
    // off) or CountDetections (signal on) draws them: as many lie above FThreshold as that
    // count gives, and the generator and the taps are left as it leaves them. Throws
    // std::invalid_argument unless outputs holds exactly FTrialCount doubles.
    void lastOutputs(bool signalOn, std::span<double> outputs);
    // One trial of the counting setups, sample by sample: its last output is the first that
    // lastOutputs would give from the same state, and it draws the generator as one trial does.
    TrialTrace traceTrial(bool signalOn);

    MeasurePath measurePath() const { return m_path; }

    // The gain and threshold the measurements use from now on: FGain and FThreshold.
    void use(Settings settings) {
        FGain = settings.gain;
        FThreshold = settings.threshold;
    }
    // The gain alone, for draws of the trials' outputs, which compare nothing with a threshold.
    void useGain(double gain) { FGain = gain; }

    NoiseSource& noise() { return m_noise; }
    const NoiseSource& noise() const { return m_noise; }

    std::int32_t FTrialCount = 0;
    std::int32_t FSamplesPerTrial = 0;
    std::int32_t FVarianceSamples = 0;
    double FThreshold = 0.0;
    double FRecorder = 0.0;
    CFilter FFilter;
    double FGain = 0.0;

private:
    void setDefaults(std::uint32_t seed);
    fast::RunInput runInput() const;
    std::span<double> tapsOut();
    double recorderMean() const;
    std::int32_t countTrialsAbove(bool signalOn);

    // The straightforward procedures, sample by sample.
    double measureVarianceStepwise();
    double lastOutputStepwise(bool signalOn);

    NoiseSource m_noise;
    MeasurePath m_path = MeasurePath::Reference;
    // Room for the fast measurements, made once so that a measurement allocates nothing.
    std::vector<double> m_fastScratch;
};

} // namespace detector
