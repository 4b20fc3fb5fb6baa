// The charts of the student's own measurements: the journal's points with their 95 % intervals
// over the theory, with a title that says what is held fixed, or a sentence saying what to
// measure while the journal has nothing for the figure; and their points as CSV.
#pragma once

#include "analysis/measured_figures.h"

#include <QByteArray>
#include <QChart>
#include <QString>

#include <cstdint>
#include <memory>

namespace charts {

// DetectionOverSignalToNoise: Pпо over q = 10/K at the Neyman–Pearson threshold of one Pлт.
enum class MeasuredKind { Variance, FalseAlarm, Detection, DetectionOverSignalToNoise };
inline constexpr MeasuredKind kMeasuredKinds[] = {MeasuredKind::Variance, MeasuredKind::FalseAlarm,
                                                  MeasuredKind::Detection,
                                                  MeasuredKind::DetectionOverSignalToNoise};

// The figure's name in the page's list and in the report's captions.
QString measuredName(MeasuredKind kind);
// Whether the journal has a point for the figure.
bool hasPoints(MeasuredKind kind, const detector::analysis::MeasuredFigures& figures);
// The figure's title: what it shows, with the values held, the trials of a count and the seed.
QString measuredTitle(MeasuredKind kind, const detector::analysis::MeasuredFigures& figures,
                      std::uint32_t seed);
// What to measure for the figure, said while the journal has no point for it.
QString whatToMeasure(MeasuredKind kind);

// The variance may go on logarithmic axes, where the K² law is a line of slope 2 (readings and
// gains of 0 have no place there); a probability on a logarithmic axis of its own, where the
// small false-alarm probabilities of high thresholds show.
std::unique_ptr<QChart> measuredChart(MeasuredKind kind,
                                      const detector::analysis::MeasuredFigures& figures,
                                      std::uint32_t seed, bool logarithmic);

// The figure's points with their intervals and theory at the same x, one row each.
QByteArray measuredCsv(MeasuredKind kind, const detector::analysis::MeasuredFigures& figures);

} // namespace charts
