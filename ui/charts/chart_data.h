// What the analysis window's charts are drawn from: histograms of trial outputs, the theory's
// densities, the bands of the intervals and the range of a logarithmic probability axis. Plain
// points, so that the charts stay small whatever the number of trials.
#pragma once

#include "analysis/series.h"

#include <QList>
#include <QPointF>
#include <Qt>

#include <span>
#include <vector>

namespace chartdata {

// Equal bins over [low, high]; a value equal to high falls into the last bin, one outside the
// range or a NaN into none. density[i] = count[i] / (all values * width), so that the bars'
// area is the share of the values that fell into the range.
struct Histogram {
    double low = 0.0;
    double width = 1.0;
    std::vector<std::int64_t> counts;
    std::vector<double> density;
};
Histogram histogram(std::span<const double> values, double low, double high, int bins);

// The smallest and the largest number among the values (NaN skipped), widened to a unit range
// around a single value so that the bins never have zero width.
struct Span {
    double low = 0.0;
    double high = 1.0;
};
Span valueSpan(std::span<const double> values);

// The outline of the bars: from zero up and across each bin and down to zero at the end.
QList<QPointF> histogramOutline(const Histogram& h);
// The outline of the bars' part right of x, starting at zero at x (empty when nothing is there).
QList<QPointF> histogramOutlineFrom(const Histogram& h, double x);

// The normal density of a filter output by the theory of the bench at the given gain, over
// [low, high] in points equal steps; empty when the gain is zero (every output is exact).
QList<QPointF> theoryDensity(double gain, bool signalOn, double low, double high, int points);

// The first few hundred of many rows are enough for a line: at most limit, evenly chosen, the
// first and last always among them.
std::vector<std::size_t> thinnedIndices(std::size_t count, std::size_t limit);

// The smallest value that a logarithmic probability axis shows: a decade at or below the
// smallest positive value among the given ones, no lower than floor.
double logAxisMinimum(std::span<const double> values, double floor = 1e-6);
// A probability as a logarithmic axis draws it: zero and below lifted to the axis' minimum.
double onLogAxis(double p, double minimum);
// A curve on a logarithmic probability axis (the vertical or the horizontal one): the parts
// below the axis' minimum are left out, each ending at the minimum where the curve crosses it,
// so that a tail too small to show is not drawn along the axis.
QList<QPointF> cutAtFloor(const QList<QPointF>& curve, double minimum, Qt::Orientation axis);

} // namespace chartdata
