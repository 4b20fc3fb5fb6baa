/*
 * Turns a chosen detection curve into work and pictures. curveRequests builds the series requests
 * to be run, and curveChart and curveCsv take the resulting rows back as one SeriesRows per set;
 * for an ROC there is one request per gain. curveChart converts each set into CurvePoints and
 * picks the axes, linear or logarithmic for probability. Then, for each set, it draws the 95 %
 * band as a shaded area, the measured points as a scatter and the theory as a line computed on a
 * fine grid. curveCsv writes the same rows as the series tool's table.
 */
#include "curve_chart.h"

#include "chart_data.h"
#include "chart_style.h"
#include "series_table.h"
#include "theory.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QScatterSeries>
#include <QValueAxis>

namespace charts {

namespace {

using detector::analysis::CountRow;
using detector::analysis::RocRow;
using detector::analysis::SeriesRows;

constexpr std::size_t kMostPoints = 400;

} // namespace

// By default the request sweeps the thresholds in range at the one gain; the over-gain kind swaps
// this, sweeping the gains in range at the one threshold.
std::vector<detector::analysis::SeriesRequest>
curveRequests(CurveKind kind, std::uint32_t seed, long runs, double gain, double threshold,
              const std::vector<double>& range, const std::vector<double>& moreGains) {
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
    case CurveKind::Roc:
        break;
    }
    // An ROC keeps range as its thresholds and hands the base request and moreGains to
    // requestPerGain for its list of requests.
    request.kind = SeriesKind::Roc;
    return detector::analysis::requestPerGain(request, moreGains);
}

namespace {

// Both detection curves share one series kind and differ only in which setting is swept, so four
// chart kinds map onto three series kinds.
detector::analysis::SeriesKind seriesKind(CurveKind kind) {
    using detector::analysis::SeriesKind;
    switch (kind) {
    case CurveKind::FalseAlarmOverThreshold:
        return SeriesKind::FalseAlarm;
    case CurveKind::DetectionOverThreshold:
    case CurveKind::DetectionOverGain:
        return SeriesKind::Detection;
    case CurveKind::Roc:
        break;
    }
    return SeriesKind::Roc;
}

// One curve's points: x, the estimate, its interval and the theory at the same x.
struct CurvePoints {
    QString name;
    std::vector<double> x, estimate, low, high;
    double gain = 0.0;
};

// For an ROC, x is the false-alarm probability and the band is around the detection probability;
// for the other kinds, x is the swept setting, either the gain or the threshold.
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
        // With 300 points from 0 to 2.99, the step is 2.99/299 = 0.01, and i = 299 lands exactly
        // on the last row's setting.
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
            // An ROC uses the threshold only as a parameter and plots the two theoretical
            // probabilities against each other.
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

// A linear probability axis always spans 0 to 1; a logarithmic one spans from minimum to 1 in base
// 10.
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

// Colours cycle by set index, so a fifth set reuses the first colour.
const QColor kSetColours[] = {QColor(31, 100, 180), QColor(30, 140, 60), QColor(140, 60, 170),
                              QColor(220, 130, 20)};

} // namespace

std::unique_ptr<QChart> curveChart(CurveKind kind, const std::vector<SeriesRows>& sets,
                                   bool logarithmic) {
    auto chart = newChart(chartTitle(kind));
    // This overrides newChart's bottom legend and puts it on the right.
    chart->legend()->setAlignment(Qt::AlignRight);
    std::vector<CurvePoints> curves;
    // all collects the values the logarithmic probability axis must fit; logAxisMinimum then
    // derives the axis' lower end from them.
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
    // An ROC has probabilities on both axes, but only the false-alarm axis across can be
    // logarithmic. The other kinds put the swept setting across, ranged from the first set's first
    // x to its last, and the probability up.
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
    // place sends whichever coordinate lies on the logarithmic axis through onLogAxis with the
    // shared minimum and leaves the other as it is.
    const auto place = [&](double px, double py) {
        return roc ? QPointF(chartdata::onLogAxis(px, minimum), py)
                   : QPointF(px, chartdata::onLogAxis(py, minimum));
    };
    for (std::size_t s = 0; s < curves.size(); ++s) {
        const CurvePoints& c = curves[s];
        const QColor colour = kSetColours[s % std::size(kSetColours)];
        // Each ROC set is named by its gain, to six significant digits in Russian notation, for
        // example ", K = 1,5"; other kinds get no suffix.
        const QString suffix =
            roc ? QStringLiteral(", K = %1").arg(russian().toString(c.gain, 'g', 6)) : QString();
        QList<QPointF> low, high, measured;
        // The indices come from thinnedIndices with kMostPoints, 400, as the bound.
        for (const std::size_t i : chartdata::thinnedIndices(c.x.size(), kMostPoints)) {
            // A logarithmic axis has no place for a zero: a point that counted nothing is left
            // out rather than drawn at the axis' bottom as if measured there. Its band stays,
            // showing how high the probability may be; an ROC point with no false alarm has
            // no place across at all.
            if (logarithmic && roc && !(c.x[i] > 0.0))
                continue;
            low.append(place(c.x[i], c.low[i]));
            high.append(place(c.x[i], c.high[i]));
            // On a logarithmic axis a zero estimate is dropped from the scatter, while its band
            // edges were still appended above.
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
        // When the axis is logarithmic, the theory line is cut at the floor along it: horizontally
        // for an ROC, vertically otherwise. The first set is drawn solid and the rest dashed, all
        // in the theory colour.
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

// Every set's rows follow one shared header, so several ROC gains read as one table.
QByteArray curveCsv(CurveKind kind, const std::vector<SeriesRows>& sets) {
    namespace analysis = detector::analysis;
    std::string text;
    for (const SeriesRows& rows : sets) {
        const analysis::SeriesTable table = kind == CurveKind::Roc
                                                ? analysis::rocTable(rows.roc)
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
