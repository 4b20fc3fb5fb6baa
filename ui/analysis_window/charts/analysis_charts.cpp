/*
 * Builds the analysis window's charts and their CSV sheets. There are four kinds: the distribution
 * of the filter's last output with and without signal, curves of detection or false-alarm
 * probability over the threshold or K, the ROC, and a single trial's oscillogram. The free
 * functions return a new QChart for the caller to own. DistributionChart keeps its chart together
 * with the sorted outputs and histograms, so setThreshold can move the threshold and recount the
 * probabilities without rebuilding anything. curveRequests produces the series requests whose
 * resulting rows curveChart and curveCsv draw and tabulate, one curve set per SeriesRows.
 */
#include "analysis_charts.h"

#include "intervals.h"
#include "series_table.h"
#include "theory.h"

#include <QAreaSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

using detector::analysis::CountRow;
using detector::analysis::RocRow;
using detector::analysis::SeriesRows;

// kBins is the number of bins in each histogram, kCurvePoints the number of samples on each theory
// curve, and kMostPoints the count given to thinnedIndices for a curve's measured points.
constexpr int kBins = 100;
constexpr int kCurvePoints = 300;
constexpr std::size_t kMostPoints = 400;

const QColor kNoiseColour(31, 100, 180);
const QColor kSignalColour(30, 140, 60);
// The false alarms in a colour unlike the histograms' and the theory's.
const QColor kFalseAlarmColour(235, 140, 0);

QLocale russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// Numbers on the axes and labels follow the Russian locale, with a decimal comma; the legend
// starts at the bottom and some charts move it to the right.
std::unique_ptr<QChart> newChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setLocalizeNumbers(true);
    chart->setLocale(russian());
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QValueAxis* valueAxis(QChart& chart, const QString& title, Qt::Alignment side) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    // Four significant digits keep the tick labels short.
    axis->setLabelFormat(QStringLiteral("%.4g"));
    chart.addAxis(axis, side);
    return axis;
}

// Every series is drawn against the chart's own axes.
template <typename Series>
Series* attached(QChart& chart, Series* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

QLineSeries* line(const QString& name, const QList<QPointF>& points, const QColor& colour,
                  Qt::PenStyle style = Qt::SolidLine, qreal width = 2.0) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->replace(points);
    QPen pen(colour, width, style);
    series->setPen(pen);
    return series;
}

QLineSeries* pointsOnly(const QList<QPointF>& points) {
    auto* series = new QLineSeries;
    series->replace(points);
    return series;
}

QAreaSeries* area(const QString& name, QLineSeries* upper, QLineSeries* lower, QColor colour,
                  int alpha = 90) {
    // The area series becomes the parent of its boundary series, so deleting the area deletes them
    // too.
    auto* series = new QAreaSeries(upper, lower);
    upper->setParent(series);
    if (lower)
        lower->setParent(series);
    series->setName(name);
    series->setPen(Qt::NoPen);
    colour.setAlpha(alpha);
    series->setBrush(colour);
    return series;
}

// The areas beyond the threshold, outlined, so that the thin tail of the noise beyond a high
// threshold still shows a few pixels high.
QAreaSeries* beyondArea(const QColor& colour, int alpha) {
    // Starts empty; setThreshold replaces its upper series with the outline beyond the threshold.
    QAreaSeries* series = area({}, pointsOnly({}), nullptr, colour, alpha);
    series->setPen(QPen(colour, 2.0));
    return series;
}

} // namespace

QColor theoryColour() {
    return QColor(200, 30, 30);
}

// Three significant digits in the Russian locale, so 0.001234 reads «0,00123».
QString probabilityText(double p) {
    return russian().toString(p, 'g', 3);
}

// ---- the distributions ----

DistributionChart::DistributionChart(std::vector<double> noise, std::vector<double> signal,
                                     double gain, double threshold)
    : m_noise(std::move(noise)), m_signal(std::move(signal)), m_gain(gain), m_threshold(threshold) {
    // Sorts both sets and builds each histogram over its own span, while the theory and the x axis
    // span the union of both. The layers are drawn in order: histograms, theory, shaded tails
    // beyond H, and the threshold line last.
    detector::analysis::sortOutputs(m_noise);
    detector::analysis::sortOutputs(m_signal);
    const chartdata::Span noiseSpan = chartdata::valueSpan(m_noise);
    const chartdata::Span signalSpan = chartdata::valueSpan(m_signal);
    m_noiseHistogram = chartdata::histogram(m_noise, noiseSpan.low, noiseSpan.high, kBins);
    m_signalHistogram = chartdata::histogram(m_signal, signalSpan.low, signalSpan.high, kBins);
    const double low = std::min(noiseSpan.low, signalSpan.low);
    const double high = std::max(noiseSpan.high, signalSpan.high);

    m_chart = newChart(
        QStringLiteral("Последний выход фильтра в %1 опытах без сигнала и %1 с сигналом, K = %2")
            .arg(m_noise.size())
            .arg(russian().toString(gain, 'g', 6)));
    QChart& chart = *m_chart;
    QValueAxis* x = valueAxis(chart, QStringLiteral("Выход фильтра, мВ"), Qt::AlignBottom);
    QValueAxis* y = valueAxis(chart, QStringLiteral("Плотность вероятности, 1/мВ"), Qt::AlignLeft);

    attached(chart,
             line(QStringLiteral("Шум: гистограмма"), chartdata::histogramOutline(m_noiseHistogram),
                  kNoiseColour),
             x, y);
    attached(chart,
             line(QStringLiteral("Сигнал + шум: гистограмма"),
                  chartdata::histogramOutline(m_signalHistogram), kSignalColour),
             x, y);
    const QList<QPointF> noiseTheory =
        chartdata::theoryDensity(gain, false, low, high, kCurvePoints);
    const QList<QPointF> signalTheory =
        chartdata::theoryDensity(gain, true, low, high, kCurvePoints);
    // Both theory curves are drawn only when the noise curve is not empty; setThreshold tests
    // m_noiseTheory before naming either one.
    if (!noiseTheory.isEmpty()) {
        m_noiseTheory = attached(chart, line({}, noiseTheory, theoryColour()), x, y);
        m_signalTheory =
            attached(chart, line({}, signalTheory, theoryColour(), Qt::DashLine), x, y);
    }
    // Over the histograms and the theory, so that nothing hides the thin tail beyond H.
    m_noiseBeyond = attached(chart, beyondArea(kFalseAlarmColour, 200), x, y);
    m_signalBeyond = attached(chart, beyondArea(kSignalColour, 110), x, y);
    // The density top is the highest histogram or theory value plus 5 %, so neither touches the
    // frame.
    for (const chartdata::Histogram* h : {&m_noiseHistogram, &m_signalHistogram})
        for (const double d : h->density)
            m_densityTop = std::max(m_densityTop, d);
    for (const QList<QPointF>* curve : {&noiseTheory, &signalTheory})
        for (const QPointF& p : *curve)
            m_densityTop = std::max(m_densityTop, p.y());
    m_densityTop *= 1.05;
    m_line = attached(chart, line({}, {}, Qt::black, Qt::SolidLine, 2.5), x, y);
    // The margin is 3 % of the combined span on each side: outputs from −2 to 8 give a margin of
    // 0.3 and a range of −2.3 to 8.3 before rounding.
    const double margin = 0.03 * (high - low);
    x->setRange(low - margin, high + margin);
    x->applyNiceNumbers();
    y->setRange(0.0, m_densityTop);
    // Round numbers at the ticks; the threshold line goes up to the axis' rounded top.
    y->applyNiceNumbers();
    m_densityTop = y->max();
    // The probabilities with their intervals are too long for a row under the chart.
    chart.legend()->setAlignment(Qt::AlignRight);
    // Draws the threshold line, the shaded tails and the legend names for the first time; until
    // this call they are empty.
    setThreshold(threshold);
}

CountRow DistributionChart::falseAlarms() const {
    // Counts the outputs above the current threshold among all noise trials; detections() does the
    // same for the signal trials.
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
    // Gives, for example, «Pлт = 0,012 [0,0085; 0,017]», the estimate followed by its interval.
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

// Can be called again at any time: it rewrites the line, both tails and every legend name from the
// stored outputs, so the chart follows the threshold without being rebuilt. The line runs from 0
// to m_densityTop, the axis' rounded maximum.
void DistributionChart::setThreshold(double threshold) {
    m_threshold = threshold;
    m_line->replace({{threshold, 0.0}, {threshold, m_densityTop}});
    m_line->setName(QStringLiteral("Порог H = %1 мВ").arg(russian().toString(threshold, 'g', 6)));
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

// Each bin's edges come from the histogram's low and width: a low of −2 and a width of 0.04 give
// bin 3 the edges −1.88 and −1.84. Noise rows come first, then signal rows, each over its own
// span.
QByteArray DistributionChart::csv() const {
    QByteArray text = "kind,bin_low,bin_high,count,density\r\n";
    const auto rows = [&text](const char* kind, const chartdata::Histogram& h) {
        for (std::size_t i = 0; i < h.counts.size(); ++i) {
            const double low = h.low + h.width * static_cast<double>(i);
            text += QByteArray(kind) + ',' + detector::analysis::roundTrip(low).c_str() + ',' +
                    detector::analysis::roundTrip(low + h.width).c_str() + ',' +
                    QByteArray::number(static_cast<qlonglong>(h.counts[i])) + ',' +
                    detector::analysis::roundTrip(h.density[i]).c_str() + "\r\n";
        }
    };
    rows("noise", m_noiseHistogram);
    rows("signal", m_signalHistogram);
    return text;
}

// ---- the detection curves ----

std::vector<detector::analysis::SeriesRequest>
curveRequests(CurveKind kind, std::uint32_t seed, long runs, double gain, double threshold,
              const std::vector<double>& range, const std::vector<double>& moreGains) {
    using detector::analysis::SeriesKind;
    // Both kinds over the threshold need a single request over the threshold range at gain K.
    // DetectionOverGain swaps the roles and sweeps the range as gains at the one threshold H. An
    // ROC sweeps the thresholds, and requestPerGain turns the request and moreGains into the
    // requests for its curves.
    detector::analysis::SeriesRequest request;
    request.seed = seed;
    request.runs = runs;
    request.gains = {gain};
    request.thresholds = range;
    switch (kind) {
    case CurveKind::FalseAlarmOverThreshold:
        request.kind = SeriesKind::FalseAlarm;
        return {request};
    case CurveKind::DetectionOverThreshold:
        request.kind = SeriesKind::Detection;
        return {request};
    case CurveKind::DetectionOverGain:
        request.kind = SeriesKind::Detection;
        request.gains = range;
        request.thresholds = {threshold};
        request.overGains = true;
        return {request};
    case CurveKind::Roc:
        break;
    }
    request.kind = SeriesKind::Roc;
    return detector::analysis::requestPerGain(request, moreGains);
}

namespace {

// One curve's points: x, the estimate, its interval and the theory at the same x.
struct CurvePoints {
    QString name;
    std::vector<double> x, estimate, low, high;
    // The gain of the last row read, used in the ROC legend names.
    double gain = 0.0;
};

// For an ROC, x holds false-alarm probabilities and the estimate and band are those of detection;
// otherwise x is the threshold or, for curves over gain, K.
CurvePoints curvePoints(CurveKind kind, const SeriesRows& rows) {
    CurvePoints c;
    if (kind == CurveKind::Roc) {
        for (const RocRow& r : rows.roc) {
            c.x.push_back(r.pfa);
            c.estimate.push_back(r.pd);
            c.low.push_back(r.pdLow);
            c.high.push_back(r.pdHigh);
            c.gain = r.gain;
        }
        return c;
    }
    for (const CountRow& r : rows.counts) {
        c.x.push_back(kind == CurveKind::DetectionOverGain ? r.gain : r.threshold);
        c.estimate.push_back(r.estimate);
        c.low.push_back(r.low);
        c.high.push_back(r.high);
        c.gain = r.gain;
    }
    return c;
}

// The theory on a fine grid between the first and the last row's setting.
QList<QPointF> theoryCurve(CurveKind kind, const SeriesRows& rows) {
    // Takes the gain from the first row and, for curves over K, the first row's threshold; an
    // empty set gives no curve.
    QList<QPointF> points;
    const bool roc = kind == CurveKind::Roc;
    if ((roc ? rows.roc.empty() : rows.counts.empty()))
        return points;
    const double gain = roc ? rows.roc.front().gain : rows.counts.front().gain;
    const double threshold = roc ? 0.0 : rows.counts.front().threshold;
    double from = 0.0;
    double to = 0.0;
    if (roc) {
        from = rows.roc.front().threshold;
        to = rows.roc.back().threshold;
    } else if (kind == CurveKind::DetectionOverGain) {
        from = rows.counts.front().gain;
        to = rows.counts.back().gain;
    } else {
        from = rows.counts.front().threshold;
        to = rows.counts.back().threshold;
    }
    using namespace detector::analysis;
    for (int i = 0; i < kCurvePoints; ++i) {
        // Produces 300 evenly spaced values from the first to the last setting, where i = 0 gives
        // from and i = 299 gives to. For an ROC each threshold gives one point, placed at its pair
        // of probabilities.
        const double v = from + (to - from) * i / (kCurvePoints - 1);
        switch (kind) {
        case CurveKind::FalseAlarmOverThreshold:
            points.append({v, falseAlarmProbability(gain, v)});
            break;
        case CurveKind::DetectionOverThreshold:
            points.append({v, detectionProbability(gain, v)});
            break;
        case CurveKind::DetectionOverGain:
            points.append({v, detectionProbability(v, threshold)});
            break;
        case CurveKind::Roc:
            points.append({falseAlarmProbability(gain, v), detectionProbability(gain, v)});
            break;
        }
    }
    return points;
}

QString xTitle(CurveKind kind) {
    switch (kind) {
    case CurveKind::DetectionOverGain:
        return QStringLiteral("Коэффициент K");
    case CurveKind::Roc:
        return QStringLiteral("Вероятность ложной тревоги");
    default:
        return QStringLiteral("Порог H, мВ");
    }
}

QString chartTitle(CurveKind kind) {
    switch (kind) {
    case CurveKind::FalseAlarmOverThreshold:
        return QStringLiteral("Вероятность ложной тревоги в зависимости от порога");
    case CurveKind::DetectionOverThreshold:
        return QStringLiteral("Вероятность правильного обнаружения в зависимости от порога");
    case CurveKind::DetectionOverGain:
        return QStringLiteral("Вероятность правильного обнаружения в зависимости от K");
    case CurveKind::Roc:
        break;
    }
    return QStringLiteral("Характеристика обнаружения");
}

// A linear axis always spans 0 to 1; a logarithmic one spans minimum to 1 in decades.
QAbstractAxis* probabilityAxis(QChart& chart, const QString& title, Qt::Alignment side,
                               bool logarithmic, double minimum) {
    if (!logarithmic) {
        QValueAxis* axis = valueAxis(chart, title, side);
        axis->setRange(0.0, 1.0);
        return axis;
    }
    auto* axis = new QLogValueAxis;
    axis->setTitleText(title);
    // With localised numbers "%g" draws no labels on a logarithmic axis; "%.3g" does.
    axis->setLabelFormat(QStringLiteral("%.3g"));
    axis->setBase(10.0);
    axis->setRange(minimum, 1.0);
    chart.addAxis(axis, side);
    return axis;
}

// Curve sets take these colours in order and wrap around, so the fifth set reuses the first
// colour.
const QColor kSetColours[] = {QColor(31, 100, 180), QColor(30, 140, 60), QColor(140, 60, 170),
                              QColor(220, 130, 20)};

} // namespace

// Gathers every set's estimates and lower bounds to find the logarithmic floor, then draws, for
// each set, its 95 % band, its measured points and its theory. On an ROC the logarithmic axis is
// the horizontal one, so place() passes x rather than y through onLogAxis.
std::unique_ptr<QChart> curveChart(CurveKind kind, const std::vector<SeriesRows>& sets,
                                   bool logarithmic) {
    auto chart = newChart(chartTitle(kind));
    chart->legend()->setAlignment(Qt::AlignRight);
    std::vector<CurvePoints> curves;
    std::vector<double> all;
    for (const SeriesRows& rows : sets) {
        curves.push_back(curvePoints(kind, rows));
        const CurvePoints& c = curves.back();
        all.insert(all.end(), c.estimate.begin(), c.estimate.end());
        all.insert(all.end(), c.low.begin(), c.low.end());
        if (kind == CurveKind::Roc)
            all = c.x;
    }
    const double minimum = logarithmic ? chartdata::logAxisMinimum(all) : 0.0;
    const bool roc = kind == CurveKind::Roc;
    QAbstractAxis* x = nullptr;
    QAbstractAxis* y = nullptr;
    if (roc) {
        x = probabilityAxis(*chart, xTitle(kind), Qt::AlignBottom, logarithmic, minimum);
        y = probabilityAxis(*chart, QStringLiteral("Вероятность правильного обнаружения"),
                            Qt::AlignLeft, false, 0.0);
    } else {
        QValueAxis* values = valueAxis(*chart, xTitle(kind), Qt::AlignBottom);
        if (!curves.empty() && !curves.front().x.empty())
            values->setRange(curves.front().x.front(), curves.front().x.back());
        x = values;
        y = probabilityAxis(*chart, QStringLiteral("Вероятность"), Qt::AlignLeft, logarithmic,
                            minimum);
    }
    const auto place = [&](double px, double py) {
        return roc ? QPointF(chartdata::onLogAxis(px, minimum), py)
                   : QPointF(px, chartdata::onLogAxis(py, minimum));
    };
    for (std::size_t s = 0; s < curves.size(); ++s) {
        const CurvePoints& c = curves[s];
        const QColor colour = kSetColours[s % std::size(kSetColours)];
        const QString suffix =
            roc ? QStringLiteral(", K = %1").arg(russian().toString(c.gain, 'g', 6)) : QString();
        QList<QPointF> low, high, measured;
        for (const std::size_t i : chartdata::thinnedIndices(c.x.size(), kMostPoints)) {
            // A logarithmic axis has no place for a zero: a point that counted nothing is left
            // out rather than drawn at the axis' bottom as if measured there. Its band stays,
            // showing how high the probability may be; an ROC point with no false alarm has
            // no place across at all.
            if (logarithmic && roc && !(c.x[i] > 0.0))
                continue;
            low.append(place(c.x[i], c.low[i]));
            high.append(place(c.x[i], c.high[i]));
            // On a logarithmic axis a zero estimate loses its point but keeps both band edges.
            if (!logarithmic || c.estimate[i] > 0.0)
                measured.append(place(c.x[i], c.estimate[i]));
        }
        attached(*chart,
                 area(QStringLiteral("95 %-интервал") + suffix, pointsOnly(high), pointsOnly(low),
                      colour),
                 x, y);
        auto* points = new QScatterSeries;
        points->setName(QStringLiteral("Измерено") + suffix);
        points->setMarkerSize(6.0);
        points->setColor(colour);
        points->setBorderColor(colour);
        points->replace(measured);
        attached(*chart, points, x, y);
        // The first set's theory is drawn solid and the others dashed; on a logarithmic axis the
        // curve is cut at the floor in the direction of the logarithmic axis.
        attached(*chart,
                 line(QStringLiteral("Теория") + suffix,
                      logarithmic ? chartdata::cutAtFloor(theoryCurve(kind, sets[s]), minimum,
                                                          roc ? Qt::Horizontal : Qt::Vertical)
                                  : theoryCurve(kind, sets[s]),
                      theoryColour(), s == 0 ? Qt::SolidLine : Qt::DashLine),
                 x, y);
    }
    return chart;
}

QByteArray curveCsv(CurveKind kind, const std::vector<SeriesRows>& sets) {
    // Sets are written one after another; for every set after the first, the header line up to its
    // \r\n is dropped.
    QByteArray text;
    for (const SeriesRows& rows : sets) {
        const detector::analysis::SeriesTable table =
            kind == CurveKind::Roc ? detector::analysis::rocTable(rows.roc)
                                   : detector::analysis::countTable(
                                         rows.counts, kind != CurveKind::FalseAlarmOverThreshold);
        const std::string csv = detector::analysis::csvText(table);
        // The header once, before the first set's rows.
        text += text.isEmpty() ? QByteArray::fromStdString(csv)
                               : QByteArray::fromStdString(csv.substr(csv.find("\r\n") + 2));
    }
    return text;
}

// ---- the oscillogram ----

std::unique_ptr<QChart> oscillogramChart(const detector::TrialTrace& trace, bool signalOn,
                                         double threshold) {
    // Plots the inputs against the left axis and the outputs and the threshold against the right,
    // with samples numbered from 1. Both vertical axes are symmetric about zero and widened by 10
    // %: outputs peaking at 4 mV with H = 5 give ±5.5 before rounding, so the threshold line
    // always lies inside.
    auto chart = newChart(signalOn ? QStringLiteral("Один опыт: сигнал + шум")
                                   : QStringLiteral("Один опыт: только шум"));
    QValueAxis* x = valueAxis(*chart, QStringLiteral("Номер отсчёта"), Qt::AlignBottom);
    // "%d" draws no labels with localised numbers.
    x->setLabelFormat(QStringLiteral("%.0f"));
    QValueAxis* input = valueAxis(*chart, QStringLiteral("Вход фильтра, мВ"), Qt::AlignLeft);
    QValueAxis* output = valueAxis(*chart, QStringLiteral("Выход фильтра, мВ"), Qt::AlignRight);
    const auto count = static_cast<int>(trace.inputs.size());
    QList<QPointF> inputs, outputs, pulse;
    for (int i = 0; i < count; ++i) {
        inputs.append({i + 1.0, trace.inputs[static_cast<std::size_t>(i)]});
        outputs.append({i + 1.0, trace.outputs[static_cast<std::size_t>(i)]});
    }
    const double level = signalOn ? 1.0 : 0.0;
    // The pulse is a rectangle from sample 1 to the last sample at height 1, drawn only when the
    // signal is on; level also keeps the input axis at ±1.1 or wider.
    pulse = {{0.0, 0.0}, {1.0, 0.0}, {1.0, level}, {double(count), level}, {double(count), 0.0}};
    attached(
        *chart,
        line(QStringLiteral("Вход: отсчёты"), inputs, QColor(120, 120, 120), Qt::SolidLine, 1.0), x,
        input);
    if (signalOn)
        attached(*chart, line(QStringLiteral("Импульс сигнала"), pulse, kSignalColour), x, input);
    attached(*chart,
             line(QStringLiteral("Выход фильтра"), outputs, kNoiseColour, Qt::SolidLine, 2.5), x,
             output);
    attached(*chart,
             line(QStringLiteral("Порог H = %1 мВ").arg(russian().toString(threshold, 'g', 6)),
                  {{0.0, threshold}, {double(count), threshold}}, Qt::black, Qt::DashLine),
             x, output);
    x->setRange(0.0, count);
    const auto [inLow, inHigh] = std::minmax_element(trace.inputs.begin(), trace.inputs.end());
    // The 1e-3 floor keeps the range from collapsing to zero when every value is zero.
    const double inSpan = std::max({std::fabs(*inLow), std::fabs(*inHigh), level, 1e-3}) * 1.1;
    input->setRange(-inSpan, inSpan);
    input->applyNiceNumbers();
    double outSpan = std::fabs(threshold);
    for (const double y : trace.outputs)
        outSpan = std::max(outSpan, std::fabs(y));
    outSpan = std::max(outSpan, 1e-3) * 1.1;
    output->setRange(-outSpan, outSpan);
    output->applyNiceNumbers();
    return chart;
}

QByteArray oscillogramCsv(const detector::TrialTrace& trace, bool signalOn, double threshold) {
    // One row per sample, numbered from 1 as on the chart; the pulse and threshold columns repeat
    // on every row.
    QByteArray text = "sample,input,output,pulse,threshold\r\n";
    for (std::size_t i = 0; i < trace.inputs.size(); ++i)
        text += QByteArray::number(static_cast<qulonglong>(i + 1)) + ',' +
                detector::analysis::roundTrip(trace.inputs[i]).c_str() + ',' +
                detector::analysis::roundTrip(trace.outputs[i]).c_str() + ',' +
                (signalOn ? "1" : "0") + ',' + detector::analysis::roundTrip(threshold).c_str() +
                "\r\n";
    return text;
}

} // namespace charts
