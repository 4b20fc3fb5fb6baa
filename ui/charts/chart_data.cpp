/*
 * Turns trial outputs and the theory into plain point lists for the charts. histogram() counts
 * values into bins and scales the counts to densities, and histogramOutline and
 * histogramOutlineFrom turn those into step outlines. theoryDensity samples a normal curve from
 * the theory's mean and sd, and thinnedIndices picks the rows of a long line. logAxisMinimum,
 * onLogAxis and cutAtFloor fit probabilities to a logarithmic axis. The functions share no state;
 * an outline is drawn from a histogram made first.
 */
#include "chart_data.h"

#include "analysis/theory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chartdata {

Histogram histogram(std::span<const double> values, double low, double high, int bins) {
    Histogram h;
    h.low = low;
    h.width = (high - low) / bins;
    h.counts.assign(static_cast<std::size_t>(bins), 0);
    for (const double v : values) {
        // The negated test also drops a NaN, for which both comparisons are false.
        if (!(v >= low && v <= high))
            continue;
        // A value equal to high gives (high − low) / width = bins, so it is clamped into the last
        // bin: with low 0, high 10 and 5 bins, v = 10 maps to 5 and is counted in 4.
        const auto bin = std::min(static_cast<int>((v - low) / h.width), bins - 1);
        ++h.counts[static_cast<std::size_t>(bin)];
    }
    // Divides by all values, counted or not, so values outside the range leave the bars' area
    // below 1; no values at all gives zero densities rather than a division by zero.
    const double scale =
        values.empty() ? 0.0 : 1.0 / (static_cast<double>(values.size()) * h.width);
    for (const std::int64_t count : h.counts)
        h.density.push_back(static_cast<double>(count) * scale);
    return h;
}

Span valueSpan(std::span<const double> values) {
    double low = INFINITY;
    double high = -INFINITY;
    for (const double v : values)
        if (!std::isnan(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // Still the infinities when there were no values or all were NaN, so the default 0..1 is
    // returned.
    if (low > high)
        return {};
    if (low == high)
        return {low - 0.5, high + 0.5};
    return {low, high};
}

QList<QPointF> histogramOutline(const Histogram& h) {
    return histogramOutlineFrom(h, -INFINITY);
}

QList<QPointF> histogramOutlineFrom(const Histogram& h, double x) {
    QList<QPointF> points;
    const std::size_t bins = h.density.size();
    const double high = h.low + h.width * static_cast<double>(bins);
    // An x at or past the right edge of the last bin leaves nothing to draw.
    if (x >= high)
        return points;
    const double start = std::max(x, h.low);
    points.append({start, 0.0});
    for (std::size_t i = 0; i < bins; ++i) {
        const double left = h.low + h.width * static_cast<double>(i);
        const double right = left + h.width;
        // Bins wholly left of start are skipped; the bin holding start begins at start, not at its
        // left edge.
        if (right <= start)
            continue;
        points.append({std::max(left, start), h.density[i]});
        points.append({right, h.density[i]});
    }
    points.append({high, 0.0});
    return points;
}

QList<QPointF> theoryDensity(double gain, bool signalOn, double low, double high, int points) {
    QList<QPointF> curve;
    const double sd = detector::analysis::outputSd(gain);
    // Written negated so that a NaN sd also gives an empty curve.
    if (!(sd > 0.0))
        return curve;
    const double mean = detector::analysis::outputMean(gain, signalOn);
    const double scale = 1.0 / (sd * std::sqrt(2.0 * std::numbers::pi));
    for (int i = 0; i < points; ++i) {
        // The ends are included: 3 points over [0, 2] give x = 0, 1 and 2.
        const double x = low + (high - low) * i / (points - 1);
        const double z = (x - mean) / sd;
        curve.append({x, scale * std::exp(-0.5 * z * z)});
    }
    return curve;
}

std::vector<std::size_t> thinnedIndices(std::size_t count, std::size_t limit) {
    std::vector<std::size_t> indices;
    if (count <= limit) {
        for (std::size_t i = 0; i < count; ++i)
            indices.push_back(i);
        return indices;
    }
    for (std::size_t k = 0; k < limit; ++k)
        indices.push_back(k * (count - 1) / (limit - 1));
    return indices;
}

double logAxisMinimum(std::span<const double> values, double floor) {
    // Starting at 1 means that with no positive value the decade is 1, which the clamp lowers to
    // 0.1.
    double smallest = 1.0;
    for (const double v : values)
        if (v > 0.0)
            smallest = std::min(smallest, v);
    // A smallest value of 0.003 has log10 ≈ −2.52, floor −3, decade 0.001.
    const double decade = std::pow(10.0, std::floor(std::log10(smallest)));
    // Never above 0.1, so the axis always spans at least one decade below 1.
    return std::clamp(decade, floor, 0.1);
}

double onLogAxis(double p, double minimum) {
    return std::max(p, minimum);
}

QList<QPointF> cutAtFloor(const QList<QPointF>& curve, double minimum, Qt::Orientation axis) {
    const bool vertical = axis == Qt::Vertical;
    const auto probability = [vertical](const QPointF& p) { return vertical ? p.y() : p.x(); };
    const auto other = [vertical](const QPointF& p) { return vertical ? p.x() : p.y(); };
    const auto point = [vertical](double along, double p) {
        return vertical ? QPointF(along, p) : QPointF(p, along);
    };
    QList<QPointF> cut;
    for (qsizetype i = 0; i < curve.size(); ++i) {
        const bool shown = probability(curve[i]) >= minimum;
        // Where the curve crosses minimum between two points, the crossing point is interpolated
        // and added; one point lies on each side, so the denominator is not zero.
        if (i > 0 && shown != (probability(curve[i - 1]) >= minimum)) {
            const QPointF& a = curve[i - 1];
            const QPointF& b = curve[i];
            // With a at 0.01, b at 0.0001 and minimum 0.001, t = 0.009 / 0.0099 ≈ 0.91 of the way
            // from a.
            const double t = (probability(a) - minimum) / (probability(a) - probability(b));
            cut.append(point(other(a) + t * (other(b) - other(a)), minimum));
        }
        if (shown)
            cut.append(curve[i]);
    }
    return cut;
}

} // namespace chartdata
