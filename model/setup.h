// The facts of the bench: the three laboratory setups with their names, the limits of the
// settings and the seed, the sizes of a measurement, the readings of the instruments, and the
// one place that runs a setup's measurement on a model.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace detector {

class DetectorModel;

// In the order of the window's setup list.
enum class Setup { Variance, FalseAlarm, Detection };
inline constexpr std::array<Setup, 3> kSetupList = {Setup::Variance, Setup::FalseAlarm,
                                                    Setup::Detection};

// The setup's name on the tool's command line and in its JSON: "variance", "false-alarm",
// "detection".
std::string_view setupKey(Setup setup);
// The setup's title, as the window's list and the tool's lines show it.
std::string_view setupTitle(Setup setup);
// The setup of a name, or none for a name that is not one.
std::optional<Setup> setupByKey(std::string_view key);
// The setup of an item of the window's list, or none for no item (-1) or one beyond the list.
std::optional<Setup> setupAt(int index);
// The setup's item in the window's list.
int setupIndex(Setup setup);

// The limits of the amplifier's gain K and of the decision threshold H in mV: both from 0 up to
// these, in the window's entry fields, the tool and the analysis window alike.
inline constexpr double kMaxGain = 1000.0;
inline constexpr double kMaxThreshold = 5000.0;
// The generator's seed is any 32-bit whole number.
inline constexpr std::uint32_t kLargestSeed = 4294967295u;

// The longest name of the student or of the group that a session takes (--student, --group and
// the journal's fields), in characters as Qt's text fields count them (UTF-16 units): room for
// any real name, far short of a name that fills pages of the lab report.
inline constexpr int kLongestName = 200;

// The seed of the analysis window's run number `run` (1, 2, ... in the order the runs of the
// session complete) in a session of the given seed: the session's seed plus the run's number,
// modulo 2^32. A session started with the same seed thus gives the same runs.
inline constexpr std::uint32_t analysisRunSeed(std::uint32_t sessionSeed, std::uint32_t run) {
    return sessionSeed + run;
}

// The sizes of a measurement: the samples of a trial (the filter's taps), the trials of a
// counting measurement and the filter outputs that make a variance reading.
inline constexpr std::int32_t kSamplesPerTrial = 100;
inline constexpr std::int32_t kTrialCount = 1000;
inline constexpr std::int32_t kVarianceSamples = 100000;

// What the three instruments show after a measurement: the recorder (the variance reading, in
// mV²), the number of trials and the counter.
struct Reading {
    double recorder = 0.0;
    std::int32_t trials = 0;
    std::int32_t counter = 0;

    bool operator==(const Reading&) const = default;
};

// One measurement of the bench: the setup, the gain and threshold the model ran with, what the
// instruments showed, and the generator's steps since seeding before it (which, with the seed,
// replays it alone).
struct Measurement {
    Setup setup = Setup::Variance;
    double gain = 1.0;
    double threshold = 25.0;
    Reading reading;
    std::uint64_t position = 0;
    bool operator==(const Measurement&) const = default;
};

// The gain K and the threshold H in mV that a measurement runs with.
struct Settings {
    double gain = 1.0;
    double threshold = 25.0;
    bool operator==(const Settings&) const = default;
};

// Runs the setup's measurement. The variance setup reads as one trial with a counter of 0; the
// counting setups leave the recorder at 0.
Reading measure(DetectorModel& model, Setup setup);
// Gives the model the settings, as the window gives it its fields' values when a measurement
// starts, and runs the setup's measurement with them.
Reading measure(DetectorModel& model, Setup setup, Settings settings);

} // namespace detector
