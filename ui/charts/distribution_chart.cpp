#include "distribution_chart.h"

#include "analysis/series_table.h"
#include "chart_style.h"
#include "model/setup.h"
#include "numbers/number_text.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>

#include <algorithm>

namespace charts {

namespace {

using detector::analysis::CountRow;

constexpr int kBins = 100;
// The false alarms in a colour unlike the histograms' and the theory's.
const QColor kFalseAlarmColour(235, 140, 0);

// The areas beyond the threshold, outlined, so that the thin tail of the noise beyond a high
// threshold still shows a few pixels high.
QAreaSeries* beyondArea(const QColor& colour, int alpha) {
    QAreaSeries* series = area({}, pointsOnly({}), nullptr, colour, alpha);
    series->setPen(QPen(colour, 2.0));
    return series;
}

} // namespace

DistributionChart::DistributionChart(std::vector<double> noise, std::vector<double> signal,
                                     double gain, double threshold, std::uint32_t seed)
    : m_noise(std::move(noise)), m_signal(std::move(signal)), m_gain(gain), m_threshold(threshold) {
    detector::analysis::sortOutputs(m_noise);
    detector::analysis::sortOutputs(m_signal);
    const chartdata::Span noiseSpan = chartdata::valueSpan(m_noise);
    const chartdata::Span signalSpan = chartdata::valueSpan(m_signal);
    m_noiseHistogram = chartdata::histogram(m_noise, noiseSpan.low, noiseSpan.high, kBins);
    m_signalHistogram = chartdata::histogram(m_signal, signalSpan.low, signalSpan.high, kBins);
    const double low = std::min(noiseSpan.low, signalSpan.low);
    const double high = std::max(noiseSpan.high, signalSpan.high);

    m_title =
        QStringLiteral("Последний выход фильтра в %1 опытах без сигнала и %1 с сигналом, K = %2")
            .arg(numberText(static_cast<double>(m_noise.size())), numberText(gain));
    m_heldBesideThreshold = QStringLiteral("серий по %1 опытов: %2, начальное значение %3")
                                .arg(detector::kTrialCount)
                                .arg(m_noise.size() / detector::kTrialCount)
                                .arg(seed);
    m_chart = newChart(m_title);
    QChart& chart = *m_chart;
    QCategoryAxis* x = numberAxis(chart, QStringLiteral("Выход фильтра, мВ"), Qt::AlignBottom);
    QCategoryAxis* y =
        numberAxis(chart, QStringLiteral("Плотность вероятности, 1/мВ"), Qt::AlignLeft);
    m_x = x;

    attached(chart,
             line(QStringLiteral("Шум: гистограмма"), chartdata::histogramOutline(m_noiseHistogram),
                  noiseColour()),
             x, y);
    attached(chart,
             line(QStringLiteral("Сигнал + шум: гистограмма"),
                  chartdata::histogramOutline(m_signalHistogram), signalColour()),
             x, y);
    const QList<QPointF> noiseTheory =
        chartdata::theoryDensity(gain, false, low, high, kTheoryPoints);
    const QList<QPointF> signalTheory =
        chartdata::theoryDensity(gain, true, low, high, kTheoryPoints);
    // Each theory dashed in the colour of its histogram.
    if (!noiseTheory.isEmpty()) {
        m_noiseTheory = attached(chart, line({}, noiseTheory, noiseColour(), Qt::DashLine), x, y);
        m_signalTheory =
            attached(chart, line({}, signalTheory, signalColour(), Qt::DashLine), x, y);
    }
    // Over the histograms and the theory, so that nothing hides the thin tail beyond H.
    m_noiseBeyond = attached(chart, beyondArea(kFalseAlarmColour, 200), x, y);
    m_signalBeyond = attached(chart, beyondArea(signalColour(), 110), x, y);
    for (const chartdata::Histogram* h : {&m_noiseHistogram, &m_signalHistogram})
        for (const double d : h->density)
            m_densityTop = std::max(m_densityTop, d);
    for (const QList<QPointF>* curve : {&noiseTheory, &signalTheory})
        for (const QPointF& p : *curve)
            m_densityTop = std::max(m_densityTop, p.y());
    m_densityTop *= 1.05;
    m_line = attached(chart, line({}, {}, Qt::black, Qt::SolidLine, 2.5), x, y);
    // A threshold beyond the outputs is a marker at the plot's edge with its value.
    m_edge = attached(chart, new QScatterSeries, x, y);
    m_edge->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    m_edge->setMarkerSize(12.0);
    m_edge->setColor(Qt::black);
    m_edge->setPointLabelsVisible(true);
    m_edge->setPointLabelsClipping(false);
    hideFromLegend(chart, m_edge);
    squareAreaMarkers(chart);
    fitAxis(*x, low, high);
    fitAxis(*y, 0.0, m_densityTop);
    // The threshold line goes up to the axis' rounded top.
    m_densityTop = y->max();
    // A zoom moves the edges, and the marker with them.
    m_zoomed =
        QObject::connect(x, &QValueAxis::rangeChanged, x, [this] { setThreshold(m_threshold); });
    // The probabilities with their intervals are too long for a row under the chart.
    chart.legend()->setAlignment(Qt::AlignRight);
    setThreshold(threshold);
}

DistributionChart::~DistributionChart() {
    QObject::disconnect(m_zoomed);
}

CountRow DistributionChart::falseAlarms() const {
    return detector::analysis::countRow(m_gain, m_threshold, false,
                                        detector::analysis::countAbove(m_noise, m_threshold),
                                        static_cast<std::int64_t>(m_noise.size()));
}

CountRow DistributionChart::detections() const {
    return detector::analysis::countRow(m_gain, m_threshold, true,
                                        detector::analysis::countAbove(m_signal, m_threshold),
                                        static_cast<std::int64_t>(m_signal.size()));
}

namespace {

// The measured probability with its 95 % interval; the theory's goes with its curve, so that
// each line of the legend fits beside the plot.
QString probabilityLegend(const QString& name, const CountRow& row) {
    return QStringLiteral("%1 = %2 [%3; %4]")
        .arg(name, probabilityText(row.estimate), probabilityText(row.low),
             probabilityText(row.high));
}

// The outline of the bars beyond the threshold; with none there, a point on the threshold's
// foot, hidden by its line: an empty area's outline is drawn at the plot's left edge.
QList<QPointF> beyondOutline(const chartdata::Histogram& h, double threshold) {
    QList<QPointF> outline = chartdata::histogramOutlineFrom(h, threshold);
    if (outline.isEmpty())
        outline = {{threshold, 0.0}, {threshold, 0.0}};
    return outline;
}

QString theoryLegend(const QString& what, const QString& name, const CountRow& row) {
    return QStringLiteral("Теория: %1, %2 = %3").arg(what, name, probabilityText(row.theory));
}

} // namespace

void DistributionChart::setThreshold(double threshold) {
    m_threshold = threshold;
    m_line->replace({{threshold, 0.0}, {threshold, m_densityTop}});
    const QString value = QStringLiteral("H = %1 мВ").arg(numberText(threshold));
    m_line->setName(QStringLiteral("Порог ") + value);
    m_line->chart()->setTitle(m_title + QStringLiteral("<br>") + value + QStringLiteral(", ") +
                              m_heldBesideThreshold);
    m_edge->clear();
    const bool left = threshold < m_x->min();
    if (left || threshold > m_x->max()) {
        m_edge->append(left ? m_x->min() : m_x->max(), 0.92 * m_densityTop);
        m_edge->setPointLabelsFormat(left ? u'◀' + value : value + u'▶');
    }
    m_noiseBeyond->upperSeries()->replace(beyondOutline(m_noiseHistogram, threshold));
    m_signalBeyond->upperSeries()->replace(beyondOutline(m_signalHistogram, threshold));
    const QString falseAlarm = QStringLiteral("Pлт");
    const QString detection = QStringLiteral("Pпо");
    m_noiseBeyond->setName(probabilityLegend(falseAlarm, falseAlarms()));
    m_signalBeyond->setName(probabilityLegend(detection, detections()));
    if (m_noiseTheory) {
        m_noiseTheory->setName(theoryLegend(QStringLiteral("шум"), falseAlarm, falseAlarms()));
        m_signalTheory->setName(
            theoryLegend(QStringLiteral("сигнал + шум"), detection, detections()));
    }
}

QByteArray DistributionChart::csv() const {
    namespace analysis = detector::analysis;
    std::string text = std::string(analysis::kSheetStart) +
                       analysis::sheetLine({"Опыты", "Выход от, мВ", "Выход до, мВ", "Количество",
                                            "Плотность, 1/мВ"});
    const auto rows = [&text](const char* kind, const chartdata::Histogram& h) {
        for (std::size_t i = 0; i < h.counts.size(); ++i) {
            const double low = h.low + h.width * static_cast<double>(i);
            text += analysis::sheetLine(
                {kind, analysis::sheetNumber(low), analysis::sheetNumber(low + h.width),
                 std::to_string(h.counts[i]), analysis::sheetNumber(h.density[i])});
        }
    };
    rows("шум", m_noiseHistogram);
    rows("сигнал + шум", m_signalHistogram);
    return QByteArray::fromStdString(text);
}

} // namespace charts
