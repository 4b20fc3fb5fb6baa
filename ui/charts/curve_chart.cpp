#include "curve_chart.h"

#include "analysis/series_table.h"
#include "analysis/theory.h"
#include "analysis/value_range.h"
#include "chart_data.h"
#include "chart_style.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QScatterSeries>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

using detector::analysis::CountRow;
using detector::analysis::RocRow;
using detector::analysis::SeriesRows;

// Enough for a zoom into a long range to keep its detail; few enough to draw at once.
constexpr std::size_t kMostPoints = 2000;

} // namespace

std::vector<detector::analysis::SeriesRequest>
curveRequests(CurveKind kind, std::uint32_t seed, long runs, double gain, double threshold,
              const std::vector<double>& range, const std::vector<double>& moreGains,
              double falseAlarm) {
    using detector::analysis::SeriesKind;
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
    case CurveKind::DetectionAtFalseAlarm:
        request.kind = SeriesKind::Detection;
        request.gains = range;
        request.thresholds = {threshold};
        request.overGains = true;
        request.falseAlarm = falseAlarm;
        return {request};
    case CurveKind::Roc:
        break;
    }
    request.kind = SeriesKind::Roc;
    return detector::analysis::requestPerGain(request, moreGains);
}

namespace {

detector::analysis::SeriesKind seriesKind(CurveKind kind) {
    using detector::analysis::SeriesKind;
    switch (kind) {
    case CurveKind::FalseAlarmOverThreshold:
        return SeriesKind::FalseAlarm;
    case CurveKind::DetectionOverThreshold:
    case CurveKind::DetectionOverGain:
    case CurveKind::DetectionAtFalseAlarm:
        return SeriesKind::Detection;
    case CurveKind::Roc:
        break;
    }
    return SeriesKind::Roc;
}

// The range's and the analysis window's limits of H and K.
constexpr double kThresholdLimit = 5000.0;
constexpr double kGainLimit = 1000.0;
constexpr double kRangeSteps = 60.0;

// The step of 1, 2 or 5 times a power of ten nearest above span / kRangeSteps.
double roundStep(double span) {
    const double raw = span / kRangeSteps;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * decade >= raw)
            return m * decade;
    return 10.0 * decade;
}

// The range over [low, high] within the limits, in steps fine enough for the narrowest span
// among the curves and at most kMaxRangeValues of them.
CurveRange roundedRange(double low, double high, double limitLow, double limitHigh,
                        double narrowest) {
    low = std::max(low, limitLow);
    high = std::min(high, limitHigh);
    if (!(high > low))
        high = low + 1.0;
    double step = roundStep(std::min(narrowest, high - low));
    while ((high - low) / step > detector::analysis::kMaxRangeValues - 2)
        step = roundStep(step * kRangeSteps * 1.5);
    return {std::max(std::floor(low / step) * step, limitLow),
            std::min(std::ceil(high / step) * step, limitHigh), step};
}

} // namespace

CurveRange defaultRange(CurveKind kind, const std::vector<double>& gains, double threshold,
                        double falseAlarm) {
    using namespace detector::analysis;
    if (kind == CurveKind::DetectionAtFalseAlarm) {
        // Pпо ≈ Q(z − q): about 0,999 at q = z + 3,1 (z, the threshold at K = 1 over the noise's
        // 10 mV); no K of the range may be 0, where q has no value.
        const double z = thresholdForFalseAlarm(1.0, falseAlarm) / 10.0;
        const double low = 10.0 / std::max(z + 3.1, 1.0);
        CurveRange range = roundedRange(low, 20.0, 0.0, kGainLimit, 20.0 - low);
        if (!(range.from > 0.0))
            range.from = range.step;
        return range;
    }
    if (kind == CurveKind::DetectionOverGain) {
        // Pпо(K) = Φ((mean − H) / sd(K)), sd growing as K: halfway to 0,5 from the far side of
        // the pulse at |z| = 0,5.
        const double pulse = outputMean(0.0, true);
        const double sdPerGain = outputSd(1.0);
        const double to = 2.0 * std::fabs(pulse - threshold) / sdPerGain;
        const double high = to > 0.0 ? to : 20.0;
        return roundedRange(0.0, high, 0.0, kGainLimit, high);
    }
    const bool signal = kind == CurveKind::DetectionOverThreshold;
    double low = INFINITY;
    double high = -INFINITY;
    double narrowest = INFINITY;
    for (const double gain : gains) {
        const double shift = signal ? outputMean(gain, true) - outputMean(gain, false) : 0.0;
        const double from = thresholdForFalseAlarm(gain, 0.999) + shift;
        const double to = thresholdForFalseAlarm(gain, 0.001) + shift;
        low = std::min(low, from);
        high = std::max(high, to);
        if (to > from)
            narrowest = std::min(narrowest, to - from);
    }
    if (gains.empty())
        low = high = 0.0;
    // The thresholds are counted on the same trials, so a fine step costs little: the curve of
    // the smallest K gets its points too.
    return roundedRange(low, high, -kThresholdLimit, kThresholdLimit, narrowest);
}

namespace {

// One curve's points: x, the estimate, its interval and the theory at the same x.
struct CurvePoints {
    QString name;
    std::vector<double> x, estimate, low, high;
    double gain = 0.0;
};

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
        c.x.push_back(kind == CurveKind::DetectionOverGain ? r.gain
                      : kind == CurveKind::DetectionAtFalseAlarm
                          ? detector::analysis::signalToNoise(r.gain)
                          : r.threshold);
        c.estimate.push_back(r.estimate);
        c.low.push_back(r.low);
        c.high.push_back(r.high);
        c.gain = r.gain;
    }
    return c;
}

// The detection probability over q = 10/K on a fine grid of q between the rows', each K at the
// threshold of the false-alarm probability held.
QList<QPointF> theoryOverSignalToNoise(const SeriesRows& rows, double falseAlarm) {
    using namespace detector::analysis;
    QList<QPointF> points;
    if (rows.counts.empty())
        return points;
    const double from = signalToNoise(rows.counts.back().gain);
    const double to = signalToNoise(rows.counts.front().gain);
    for (int i = 0; i < kTheoryPoints; ++i) {
        const double q = from + (to - from) * i / (kTheoryPoints - 1);
        points.append({q, detectionAtFalseAlarm(q, falseAlarm)});
    }
    return points;
}

// The theory on a fine grid between the first and the last row's setting.
QList<QPointF> theoryCurve(CurveKind kind, const SeriesRows& rows) {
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
    for (int i = 0; i < kTheoryPoints; ++i) {
        const double v = from + (to - from) * i / (kTheoryPoints - 1);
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
        case CurveKind::DetectionAtFalseAlarm:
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
    case CurveKind::DetectionAtFalseAlarm:
        return QStringLiteral("Отношение сигнал/шум q = 10/K");
    default:
        return QStringLiteral("Порог H, мВ");
    }
}

QCategoryAxis* probabilityAxis(QChart& chart, const QString& title, Qt::Alignment side,
                               bool logarithmic, double minimum) {
    QCategoryAxis* axis =
        numberAxis(chart, title, side, logarithmic ? Scale::Logarithmic : Scale::Linear);
    axis->setRange(logarithmic ? onScale(minimum) : 0.0, logarithmic ? onScale(1.0) : 1.0);
    return axis;
}

// With several sets the legend names each by its K in its colour, and says once, in grey,
// which of the marks are measured, which the band and which the theory.
void addKey(QChart& chart, QAbstractAxis* x, QAbstractAxis* y) {
    const QColor grey(110, 110, 110);
    attached(chart, area(QStringLiteral("95 %-интервал"), pointsOnly({}), nullptr, grey), x, y);
    auto* points = new QScatterSeries;
    points->setName(QStringLiteral("Измерено"));
    points->setMarkerSize(6.0);
    points->setColor(grey);
    points->setBorderColor(grey);
    attached(chart, points, x, y);
    attached(chart, line(QStringLiteral("Теория"), {}, grey, Qt::DashLine), x, y);
}

} // namespace

QString curveTitle(CurveKind kind) {
    switch (kind) {
    case CurveKind::FalseAlarmOverThreshold:
        return QStringLiteral("Вероятность ложной тревоги в зависимости от порога");
    case CurveKind::DetectionOverThreshold:
        return QStringLiteral("Вероятность правильного обнаружения в зависимости от порога");
    case CurveKind::DetectionOverGain:
        return QStringLiteral("Вероятность правильного обнаружения в зависимости от K");
    case CurveKind::DetectionAtFalseAlarm:
        return QStringLiteral(
            "Вероятность правильного обнаружения в зависимости от q при заданной Pлт");
    case CurveKind::Roc:
        break;
    }
    return QStringLiteral("Характеристика обнаружения");
}

std::unique_ptr<QChart> curveChart(CurveKind kind, const std::vector<SeriesRows>& sets,
                                   bool logarithmic, double falseAlarm) {
    auto chart = newChart(curveTitle(kind));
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
    QCategoryAxis* x = nullptr;
    QCategoryAxis* y = nullptr;
    if (roc) {
        x = probabilityAxis(*chart, xTitle(kind), Qt::AlignBottom, logarithmic, minimum);
        y = probabilityAxis(*chart, QStringLiteral("Вероятность правильного обнаружения"),
                            Qt::AlignLeft, false, 0.0);
    } else {
        x = numberAxis(*chart, xTitle(kind), Qt::AlignBottom);
        if (!curves.empty() && !curves.front().x.empty()) {
            // q = 10/K falls as K rises.
            const auto [least, most] =
                std::minmax_element(curves.front().x.begin(), curves.front().x.end());
            x->setRange(*least, *most);
        }
        y = probabilityAxis(*chart, QStringLiteral("Вероятность"), Qt::AlignLeft, logarithmic,
                            minimum);
    }
    // A probability on a logarithmic axis goes by its logarithm, zero lifted to the minimum.
    const auto probability = [&](double p) {
        return logarithmic ? onScale(chartdata::onLogAxis(p, minimum)) : p;
    };
    const auto place = [&](double px, double py) {
        return roc ? QPointF(probability(px), py) : QPointF(px, probability(py));
    };
    const bool several = curves.size() > 1;
    for (std::size_t s = 0; s < curves.size(); ++s) {
        const CurvePoints& c = curves[s];
        const QColor colour = setColour(s);
        const QString gain = QStringLiteral("K = %1").arg(numberText(c.gain));
        const QString suffix = roc ? QStringLiteral(", ") + gain : QString();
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
            if (!logarithmic || c.estimate[i] > 0.0)
                measured.append(place(c.x[i], c.estimate[i]));
        }
        auto* band = attached(*chart,
                              area(QStringLiteral("95 %-интервал") + suffix, pointsOnly(high),
                                   pointsOnly(low), colour),
                              x, y);
        auto* points = new QScatterSeries;
        points->setName(several ? gain : QStringLiteral("Измерено") + suffix);
        points->setMarkerSize(6.0);
        points->setColor(colour);
        points->setBorderColor(colour);
        points->replace(measured);
        attached(*chart, points, x, y);
        QList<QPointF> theory = kind == CurveKind::DetectionAtFalseAlarm
                                    ? theoryOverSignalToNoise(sets[s], falseAlarm)
                                    : theoryCurve(kind, sets[s]);
        if (logarithmic) {
            theory = chartdata::cutAtFloor(theory, minimum, roc ? Qt::Horizontal : Qt::Vertical);
            for (QPointF& p : theory)
                p = place(p.x(), p.y());
        }
        auto* theoryLine = attached(
            *chart, line(QStringLiteral("Теория") + suffix, theory, colour, Qt::DashLine), x, y);
        if (several) {
            hideFromLegend(*chart, band);
            hideFromLegend(*chart, theoryLine);
        }
    }
    if (several)
        addKey(*chart, x, y);
    squareAreaMarkers(*chart);
    return chart;
}

QByteArray curveCsv(CurveKind kind, const std::vector<SeriesRows>& sets) {
    namespace analysis = detector::analysis;
    std::string text;
    for (const SeriesRows& rows : sets) {
        const analysis::SeriesTable table = kind == CurveKind::Roc ? analysis::rocTable(rows.roc)
                                            : kind == CurveKind::DetectionAtFalseAlarm
                                                ? analysis::heldFalseAlarmTable(rows.counts)
                                                : analysis::countTable(rows.counts);
        // The header once, before the first set's rows.
        if (text.empty())
            text = analysis::sheetHeader(table, seriesKind(kind));
        for (std::size_t row = 0; row < table.rows.size(); ++row)
            text += analysis::sheetRecord(table, row);
    }
    return QByteArray::fromStdString(text);
}

} // namespace charts
