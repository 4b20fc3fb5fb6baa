// The chart of the detection curves: the measured points with their 95 % band and the theory,
// over the threshold, over K, or as the detection characteristic of one or several K; with the
// requests that draw their series and their rows as CSV.
#pragma once

#include "analysis/trial_draws.h"

#include <QByteArray>
#include <QChart>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace charts {

// Which detection curve the characteristics chart shows.
// DetectionAtFalseAlarm: the detections over q = 10/K, each K at the Neyman–Pearson threshold
// of one false-alarm probability.
enum class CurveKind {
    FalseAlarmOverThreshold,
    DetectionOverThreshold,
    DetectionOverGain,
    Roc,
    DetectionAtFalseAlarm
};

// The request that draws the curve's series: for an ROC one per gain. The false-alarm
// probability is that of DetectionAtFalseAlarm, which sweeps the range's K.
std::vector<detector::analysis::SeriesRequest>
curveRequests(CurveKind kind, std::uint32_t seed, long runs, double gain, double threshold,
              const std::vector<double>& range, const std::vector<double>& moreGains,
              double falseAlarm);

// The range a curve is first drawn over, about 60 steps of 1, 2 or 5 times a power of ten.
// Over H it covers every gain's curve, from a probability of about 0,999 to about 0,001 (the
// false alarms for an ROC, whose points run along them); over K it runs from 0 until the
// detection probability at the threshold has come most of the way to its limit of 0,5; at a
// fixed false-alarm probability it runs over K from a detection probability of about 0,999 to
// q = 0,5, where it has nearly come down to the false-alarm probability.
struct CurveRange {
    double from = 0.0;
    double to = 0.0;
    double step = 1.0;
};
CurveRange defaultRange(CurveKind kind, const std::vector<double>& gains, double threshold,
                        double falseAlarm);

// The measured points with their 95 % band and the theory; for an ROC, a set per gain.
// What a curve of the kind shows, the first line of its chart's title.
QString curveTitle(CurveKind kind);

// The false-alarm probability is the one DetectionAtFalseAlarm held, for its theory.
std::unique_ptr<QChart> curveChart(CurveKind kind,
                                   const std::vector<detector::analysis::SeriesRows>& sets,
                                   bool logarithmic, double falseAlarm = 0.0);

// The rows as the series tool writes them with --sheet: one header, then every set's rows.
QByteArray curveCsv(CurveKind kind, const std::vector<detector::analysis::SeriesRows>& sets);

} // namespace charts
