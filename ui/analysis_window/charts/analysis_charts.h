// The analysis window's charts, built from plain data: the distributions of a trial's last
// output with the threshold, the detection curves with their intervals and theory, and the
// oscillogram of one trial. Every chart labels its axes in Russian with units, writes numbers
// with decimal commas and names the theory, drawn in a colour of its own, in the legend.
#pragma once

#include "chart_data.h"
#include "detector_model.h"
#include "series.h"
#include "trial_draws.h"

#include <QChart>
#include <QString>

#include <memory>
#include <vector>

class QAreaSeries;
class QLineSeries;

namespace charts {

// The colour of every theory curve.
QColor theoryColour();

// A probability to three digits with a decimal comma.
QString probabilityText(double p);

// The distributions of one run: the last outputs of the noise-only and the signal trials (sorted
// ascending), their histograms and theory, and the threshold with the areas beyond it shaded.
class DistributionChart {
public:
    DistributionChart(std::vector<double> noise, std::vector<double> signal, double gain,
                      double threshold);
    QChart* chart() const { return m_chart.get(); }
    // Hands the chart to a view that will own it.
    QChart* release() { return m_chart.release(); }

    // Moves the threshold line and the shading and rewrites the probabilities in the legend,
    // counted from the kept outputs.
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
    std::unique_ptr<QChart> m_chart;
    QLineSeries* m_line = nullptr;
    QAreaSeries* m_noiseBeyond = nullptr;
    QAreaSeries* m_signalBeyond = nullptr;
    // Null when the gain is zero: every output is then exact and has no density to draw.
    QLineSeries* m_noiseTheory = nullptr;
    QLineSeries* m_signalTheory = nullptr;
};

// Which detection curve the characteristics chart shows.
enum class CurveKind { FalseAlarmOverThreshold, DetectionOverThreshold, DetectionOverGain, Roc };

// The request that draws the curve's series: for an ROC one per gain.
std::vector<detector::analysis::SeriesRequest>
curveRequests(CurveKind kind, std::uint32_t seed, long runs, double gain, double threshold,
              const std::vector<double>& range, const std::vector<double>& moreGains);

// The measured points with their 95 % band and the theory; for an ROC, a set per gain.
std::unique_ptr<QChart> curveChart(CurveKind kind,
                                   const std::vector<detector::analysis::SeriesRows>& sets,
                                   bool logarithmic);

// The rows as the series tool writes them with --csv: one header, then every set's rows.
QByteArray curveCsv(CurveKind kind, const std::vector<detector::analysis::SeriesRows>& sets);

// One trial: the inputs, the filter output, the pulse when the signal is on, and the threshold.
std::unique_ptr<QChart> oscillogramChart(const detector::TrialTrace& trace, bool signalOn,
                                         double threshold);
QByteArray oscillogramCsv(const detector::TrialTrace& trace, bool signalOn, double threshold);

} // namespace charts
