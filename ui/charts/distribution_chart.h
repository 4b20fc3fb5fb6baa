// The chart of the distributions of a trial's last output: the histograms of the noise-only and
// the signal trials with their theory, and the threshold with the areas beyond it shaded and the
// probabilities they make in the legend.
#pragma once

#include "analysis/series.h"
#include "chart_data.h"

#include <QChart>

#include <cstdint>
#include <memory>
#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QScatterSeries;

namespace charts {

// The distributions of one run: the last outputs of the noise-only and the signal trials (sorted
// ascending), their histograms and theory, and the threshold with the areas beyond it shaded.
class DistributionChart {
public:
    // `seed` is the seed the run drew its trials from, for the title.
    DistributionChart(std::vector<double> noise, std::vector<double> signal, double gain,
                      double threshold, std::uint32_t seed);
    ~DistributionChart();
    DistributionChart(const DistributionChart&) = delete;
    DistributionChart& operator=(const DistributionChart&) = delete;
    QChart* chart() const { return m_chart.get(); }
    // Hands the chart to a view that will own it.
    QChart* release() { return m_chart.release(); }

    // Moves the threshold line and the shading and rewrites the probabilities in the legend,
    // counted from the kept outputs, and H in the title.
    void setThreshold(double threshold);
    double threshold() const { return m_threshold; }

    const chartdata::Histogram& noiseHistogram() const { return m_noiseHistogram; }
    const chartdata::Histogram& signalHistogram() const { return m_signalHistogram; }
    // The measured row of each kind at the current threshold.
    detector::analysis::CountRow falseAlarms() const;
    detector::analysis::CountRow detections() const;
    // The histograms as CSV: kind, bin edges, count and density, CRLF records.
    QByteArray csv() const;

private:
    std::vector<double> m_noise;
    std::vector<double> m_signal;
    double m_gain;
    double m_threshold;
    chartdata::Histogram m_noiseHistogram;
    chartdata::Histogram m_signalHistogram;
    double m_densityTop = 0.0;
    // The title's first line and the values of its second line but H.
    QString m_title;
    QString m_heldBesideThreshold;
    std::unique_ptr<QChart> m_chart;
    QCategoryAxis* m_x = nullptr;
    QLineSeries* m_line = nullptr;
    QScatterSeries* m_edge = nullptr;
    QMetaObject::Connection m_zoomed;
    QAreaSeries* m_noiseBeyond = nullptr;
    QAreaSeries* m_signalBeyond = nullptr;
    // Null when the gain is zero: every output is then exact and has no density to draw.
    QLineSeries* m_noiseTheory = nullptr;
    QLineSeries* m_signalTheory = nullptr;
};

} // namespace charts
