// The three laboratory setups, the readings of their instruments, and the one place that runs a
// setup's measurement on a model.
#pragma once

#include <cstdint>

namespace detector {

class DetectorModel;

// In the order of the window's setup list.
enum class Setup { Variance, FalseAlarm, Detection };

// What the three instruments show after a measurement: the recorder (the variance reading, in
// mV²), the number of trials and the counter.
struct Reading {
    double recorder = 0.0;
    std::int32_t trials = 0;
    std::int32_t counter = 0;

    bool operator==(const Reading&) const = default;
};

// Runs the setup's measurement. The variance setup reads as one trial with a counter of 0; the
// counting setups leave the recorder at 0.
Reading measure(DetectorModel& model, Setup setup);

} // namespace detector
