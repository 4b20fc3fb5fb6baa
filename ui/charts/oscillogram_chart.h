// The chart of one trial: the filter's inputs and outputs, the signal's pulse when it is on, and
// the threshold; and its samples as CSV.
#pragma once

#include "model/detector_model.h"

#include <QByteArray>
#include <QChart>

#include <memory>

namespace charts {

// One trial: the inputs, the filter output, the pulse when the signal is on, and the threshold.
std::unique_ptr<QChart> oscillogramChart(const detector::TrialTrace& trace, bool signalOn,
                                         double threshold);
QByteArray oscillogramCsv(const detector::TrialTrace& trace, bool signalOn, double threshold);

} // namespace charts
