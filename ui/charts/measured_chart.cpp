/*
 * Builds the charts and CSV sheets of the measurements in the journal, one kind at a time.
 * Variance uses the single variance set and goes to varianceChart. The three counting kinds pick a
 * list of sets through countSets and all go to countChart, with one colour and one legend entry
 * per set. measuredChart checks hasPoints before building a title or axes; with nothing measured
 * it returns a chart whose title tells what to measure. measuredCsv mirrors the same split, and
 * the sheet over q gets its own layout because each of its points keeps its own K and H.
 */
#include "measured_chart.h"

#include "analysis/series_table.h"
#include "analysis/theory.h"
#include "chart_data.h"
#include "chart_style.h"
#include "curve_chart.h"
#include "model/setup.h"
#include "numbers/number_text.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace charts {

namespace {

using detector::analysis::MeasuredFigures;
using detector::analysis::MeasuredPoint;
using detector::analysis::MeasuredSet;
using detector::analysis::TheoryPoint;

// Variance and Detection both fall through to figures.detection. Callers check for Variance before
// they reach here, so the variance case never uses that result. The break-then-return shape lets
// every enumerator be listed in the switch while every path still returns.
const std::vector<MeasuredSet>& countSets(MeasuredKind kind, const MeasuredFigures& figures) {
    switch (kind) {
    case MeasuredKind::FalseAlarm:
        return figures.falseAlarm;
    case MeasuredKind::DetectionOverSignalToNoise:
        return figures.detectionAtFalseAlarm;
    case MeasuredKind::Variance:
    case MeasuredKind::Detection:
        break;
    }
    return figures.detection;
}

// The value each set holds fixed names that set: K for false alarms over H, Pлт for detection over
// q, and H for detection over K. It is used both as a legend entry and in the title.
QString heldText(MeasuredKind kind, double held) {
    switch (kind) {
    case MeasuredKind::FalseAlarm:
        return QStringLiteral("K = %1").arg(numberText(held));
    case MeasuredKind::DetectionOverSignalToNoise:
        return QStringLiteral("Pлт = %1").arg(numberText(held));
    case MeasuredKind::Variance:
    case MeasuredKind::Detection:
        break;
    }
    return QStringLiteral("H = %1 мВ").arg(numberText(held));
}

// The x axis carries whatever varies within a set, the counterpart of heldText.
QString xTitle(MeasuredKind kind) {
    switch (kind) {
    case MeasuredKind::FalseAlarm:
        return QStringLiteral("Порог H, мВ");
    case MeasuredKind::DetectionOverSignalToNoise:
        return QStringLiteral("Отношение сигнал/шум q = 10/K");
    case MeasuredKind::Variance:
    case MeasuredKind::Detection:
        break;
    }
    return QStringLiteral("Коэффициент K");
}

// A counting measurement of the bench makes its trials.
QString trialsText() {
    return QStringLiteral("по %1 опытов").arg(detector::kTrialCount);
}

// Fill and border share one colour, so a marker is drawn as a solid dot of size 7.
QScatterSeries* scatter(const QString& name, const QColor& colour) {
    auto* points = new QScatterSeries;
    points->setName(name);
    points->setMarkerSize(7.0);
    points->setColor(colour);
    points->setBorderColor(colour);
    return points;
}

// A measured point's interval as a vertical stroke, out of the legend.
void addInterval(QChart& chart, QPointF low, QPointF high, const QColor& colour, QAbstractAxis* x,
                 QAbstractAxis* y) {
    // Each interval is its own two-point series. A grey key entry in countChart explains the
    // strokes once instead.
    auto* stroke = attached(chart, line({}, {low, high}, colour, Qt::SolidLine, 1.5), x, y);
    hideFromLegend(chart, stroke);
}

// Expects a non-empty theory: the x span starts from its first and last points, and measured
// points can only widen it. On a linear scale both axes are stretched to include zero. On a
// logarithmic scale the ranges are in onScale units, widened outward to whole numbers.
void fitVarianceAxes(QCategoryAxis& x, QCategoryAxis& y, const MeasuredSet& set, bool logarithmic) {
    double lowX = set.theory.front().x, highX = set.theory.back().x;
    double lowY = INFINITY, highY = -INFINITY;
    for (const TheoryPoint& t : set.theory) {
        lowY = std::min(lowY, t.low);
        highY = std::max(highY, t.high);
    }
    for (const MeasuredPoint& p : set.points) {
        // Skips a point with a non-positive K or reading, which has no logarithm. varianceChart
        // applies the same filter, so every drawn point lies inside the range.
        if (logarithmic && !(p.x > 0.0 && p.value > 0.0))
            continue;
        lowX = std::min(lowX, p.x);
        highX = std::max(highX, p.x);
        lowY = std::min(lowY, p.value);
        highY = std::max(highY, p.value);
    }
    if (!logarithmic) {
        fitAxis(x, std::min(lowX, 0.0), highX);
        fitAxis(y, std::min(lowY, 0.0), highY);
        return;
    }
    x.setRange(std::floor(onScale(lowX)), std::ceil(onScale(highX)));
    // The theory's lower band edge is not filtered here, so it is clamped to 1e-300 before
    // onScale.
    y.setRange(std::floor(onScale(std::max(lowY, 1e-300))), std::ceil(onScale(highY)));
}

// Draws the theory's 95 % band as an area between its high and low edges, the expected reading
// dashed, and the measured readings as dots. On a logarithmic scale every coordinate is converted
// by place, because the axes hold onScale values, not raw ones.
std::unique_ptr<QChart> varianceChart(const MeasuredSet& set, const QString& title,
                                      bool logarithmic) {
    auto chart = newChart(title);
    const Scale scale = logarithmic ? Scale::Logarithmic : Scale::Linear;
    QCategoryAxis* x = numberAxis(*chart, QStringLiteral("Коэффициент K"), Qt::AlignBottom, scale);
    QCategoryAxis* y =
        numberAxis(*chart, QStringLiteral("Показание регистратора, мВ²"), Qt::AlignLeft, scale);
    const auto place = [&](double px, double py) {
        return logarithmic ? QPointF(onScale(px), onScale(py)) : QPointF(px, py);
    };
    QList<QPointF> low, high, expected;
    for (const TheoryPoint& t : set.theory) {
        // The whole theory point is dropped at once, so the low, high and expected lists stay the
        // same length and aligned by K.
        if (logarithmic && !(t.x > 0.0 && t.low > 0.0))
            continue;
        low.append(place(t.x, t.low));
        high.append(place(t.x, t.high));
        expected.append(place(t.x, t.value));
    }
    attached(*chart,
             area(QStringLiteral("95 % показаний по теории"), pointsOnly(high), pointsOnly(low),
                  noiseColour()),
             x, y);
    attached(*chart,
             line(QStringLiteral("Ожидаемое показание"), expected, noiseColour(), Qt::DashLine), x,
             y);
    QScatterSeries* points = scatter(QStringLiteral("Мои измерения"), signalColour());
    for (const MeasuredPoint& p : set.points)
        if (!logarithmic || (p.x > 0.0 && p.value > 0.0))
            points->append(place(p.x, p.value));
    attached(*chart, points, x, y);
    fitVarianceAxes(*x, *y, set, logarithmic);
    squareAreaMarkers(*chart);
    return chart;
}

// The smallest probability a logarithmic axis of the sets shows: a decade at or below their
// smallest measured value or interval's end above zero.
double logMinimum(const std::vector<MeasuredSet>& sets) {
    std::vector<double> values;
    for (const MeasuredSet& set : sets)
        for (const MeasuredPoint& p : set.points) {
            values.push_back(p.value);
            values.push_back(p.low);
        }
    return chartdata::logAxisMinimum(values);
}

// Every set gets the colour setColour(s), a dashed theory line hidden from the legend, and dots
// named by heldText. The legend therefore lists one entry per set plus the two grey key entries.
// It sits at the right because these names can be long. The probability axis is fixed at 0 to 1,
// or onScale(minimum) to onScale(1) on a logarithmic scale.
std::unique_ptr<QChart> countChart(MeasuredKind kind, const std::vector<MeasuredSet>& sets,
                                   const QString& title, bool logarithmic) {
    auto chart = newChart(title);
    chart->legend()->setAlignment(Qt::AlignRight);
    QCategoryAxis* x = numberAxis(*chart, xTitle(kind), Qt::AlignBottom);
    QCategoryAxis* y = numberAxis(*chart, QStringLiteral("Вероятность"), Qt::AlignLeft,
                                  logarithmic ? Scale::Logarithmic : Scale::Linear);
    const double minimum = logarithmic ? logMinimum(sets) : 0.0;
    y->setRange(logarithmic ? onScale(minimum) : 0.0, logarithmic ? onScale(1.0) : 1.0);
    // A probability on a logarithmic axis goes by its logarithm, zero lifted to the minimum.
    const auto probability = [&](double p) {
        return logarithmic ? onScale(chartdata::onLogAxis(p, minimum)) : p;
    };
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const MeasuredSet& set = sets[s];
        const QColor colour = setColour(s);
        QList<QPointF> theory;
        for (const TheoryPoint& t : set.theory)
            theory.append({t.x, t.value});
        if (logarithmic) {
            // On a logarithmic scale the theory is cut where it falls below the axis minimum, then
            // each y is moved onto the scale.
            theory = chartdata::cutAtFloor(theory, minimum, Qt::Vertical);
            for (QPointF& p : theory)
                p.setY(probability(p.y()));
        }
        auto* theoryLine = attached(*chart, line({}, theory, colour, Qt::DashLine), x, y);
        hideFromLegend(*chart, theoryLine);
        QScatterSeries* points = scatter(heldText(kind, set.held), colour);
        for (const MeasuredPoint& p : set.points) {
            // A count of nothing has no place on a logarithmic axis; its interval shows how high
            // the probability may be.
            if (!logarithmic || p.value > 0.0)
                points->append(p.x, probability(p.value));
            addInterval(*chart, {p.x, probability(p.low)}, {p.x, probability(p.high)}, colour, x,
                        y);
        }
        attached(*chart, points, x, y);
    }
    // The key in grey: what the points, the strokes and the dashes are.
    const QColor grey(110, 110, 110);
    // These series have no points and show only in the legend.
    attached(*chart, line(QStringLiteral("95 %-интервал"), {}, grey, Qt::SolidLine, 1.5), x, y);
    attached(*chart, line(QStringLiteral("Теория"), {}, grey, Qt::DashLine), x, y);
    // Only the first set's theory sets the x span. With no sets, or an empty theory, the axis
    // keeps the range numberAxis gave it.
    if (!sets.empty() && !sets.front().theory.empty())
        fitAxis(*x, sets.front().theory.front().x, sets.front().theory.back().x);
    return chart;
}

} // namespace

// Short names of the kinds. Detection is the fallback after the switch.
QString measuredName(MeasuredKind kind) {
    switch (kind) {
    case MeasuredKind::Variance:
        return QStringLiteral("Дисперсия от K");
    case MeasuredKind::FalseAlarm:
        return QStringLiteral("Pлт от H");
    case MeasuredKind::DetectionOverSignalToNoise:
        return QStringLiteral("Pпо от q");
    case MeasuredKind::Detection:
        break;
    }
    return QStringLiteral("Pпо от K");
}

// Variance counts its measured points. The other kinds only require at least one set.
bool hasPoints(MeasuredKind kind, const MeasuredFigures& figures) {
    return kind == MeasuredKind::Variance ? !figures.variance.points.empty()
                                          : !countSets(kind, figures).empty();
}

// Returns two lines joined by <br>. The first line is taken from the matching curve chart's title.
// The second lists each set's held value, then the trials per measurement, then the seed. Example:
// false alarms measured at two K with seed 7 give "K = …; K = …; по N опытов; начальное значение
// 7", where N is kTrialCount.
QString measuredTitle(MeasuredKind kind, const MeasuredFigures& figures, std::uint32_t seed) {
    QString what;
    QStringList held;
    if (kind == MeasuredKind::Variance) {
        what = QStringLiteral("Показание регистратора в зависимости от K");
        // «измерений: N», so that the word need not agree with the number.
        held << QStringLiteral("измерений: %1, по %2 отсчётов")
                    .arg(figures.variance.points.size())
                    .arg(detector::kVarianceSamples);
    } else {
        what = kind == MeasuredKind::FalseAlarm  ? curveTitle(CurveKind::FalseAlarmOverThreshold)
               : kind == MeasuredKind::Detection ? curveTitle(CurveKind::DetectionOverGain)
                                                 : curveTitle(CurveKind::DetectionAtFalseAlarm);
        for (const MeasuredSet& set : countSets(kind, figures))
            held << heldText(kind, set.held);
        held << trialsText();
    }
    held << QStringLiteral("начальное значение %1").arg(seed);
    return what + QStringLiteral("<br>") + held.join(QStringLiteral("; "));
}

// These instructions become the title of an empty chart when a kind has nothing measured yet.
QString whatToMeasure(MeasuredKind kind) {
    switch (kind) {
    case MeasuredKind::Variance:
        return QStringLiteral(
            "В журнале нет измерений дисперсии. Выберите установку «Измерение дисперсии» и "
            "измерьте при нескольких K, например 0,5; 1; 2; 4: точки лягут сюда рядом с теорией.");
    case MeasuredKind::FalseAlarm:
        return QStringLiteral(
            "В журнале нет измерений вероятности ложной тревоги. Выберите установку «Вероятность "
            "ложной тревоги» и измерьте при нескольких порогах H, например 10, 20 и 30 мВ, при "
            "одном K.");
    case MeasuredKind::DetectionOverSignalToNoise:
        return QStringLiteral(
            "В журнале нет измерений вероятности правильного обнаружения при пороге Неймана — "
            "Пирсона для Pлт задания 3 вашего варианта. Задайте вариант (ссылка задания 3 в "
            "методических указаниях спросит его) и измерьте Pпо при K задания 3 с порогом H из "
            "таблицы вариантов: точки лягут сюда над q = 10/K.");
    case MeasuredKind::Detection:
        break;
    }
    return QStringLiteral(
        "В журнале нет измерений вероятности правильного обнаружения. Выберите установку "
        "«Вероятность правильного обнаружения» и измерьте при нескольких K, например 2, 5, 10 и "
        "20, при одном пороге H.");
}

std::unique_ptr<QChart> measuredChart(MeasuredKind kind, const MeasuredFigures& figures,
                                      std::uint32_t seed, bool logarithmic) {
    // Checked first, so the title and axes are built only from sets that exist.
    if (!hasPoints(kind, figures))
        return newChart(whatToMeasure(kind));
    const QString title = measuredTitle(kind, figures, seed);
    if (kind == MeasuredKind::Variance)
        return varianceChart(figures.variance, title, logarithmic);
    return countChart(kind, countSets(kind, figures), title, logarithmic);
}

namespace {

// Over q each row with its Pлт, K, H and q, and the theory at its own K and H.
QByteArray detectionOverSignalToNoiseCsv(const MeasuredFigures& figures) {
    namespace analysis = detector::analysis;
    // Each point keeps its own gain and threshold, so the theory column is computed at p.gain and
    // p.threshold, not from the set's held Pлт. The columns are the held Pлт, K, H, q (which is
    // p.x), the estimate and its interval, then the theory.
    std::string text;
    for (const MeasuredSet& set : figures.detectionAtFalseAlarm)
        for (const MeasuredPoint& p : set.points) {
            std::vector<std::string> fields;
            for (const double value : {set.held, p.gain, p.threshold, p.x, p.value, p.low, p.high,
                                       analysis::detectionProbability(p.gain, p.threshold)})
                fields.push_back(analysis::sheetNumber(value));
            text += analysis::sheetLine(fields);
        }
    // With no rows, an empty array is returned rather than a bare header. The header is only
    // prepended once rows exist.
    if (text.empty())
        return {};
    return QByteArray::fromStdString(
        std::string(analysis::kSheetStart) +
        analysis::sheetLine({"Pлт", "K", "H, мВ", "q = 10/K", "Оценка P", "P от (95 %)",
                             "P до (95 %)", "P по теории"}) +
        text);
}

} // namespace

// Variance rows have five columns, with no held value; the 0.0 passed to row is ignored there. For
// false alarms the held value is K and x is H, so the theory is falseAlarmProbability(K, H). For
// detection the held value is H and x is K, so the arguments are swapped to
// detectionProbability(K, H). The header orders its columns to match each case.
QByteArray measuredCsv(MeasuredKind kind, const MeasuredFigures& figures) {
    namespace analysis = detector::analysis;
    if (kind == MeasuredKind::DetectionOverSignalToNoise)
        return detectionOverSignalToNoiseCsv(figures);
    const bool variance = kind == MeasuredKind::Variance;
    const std::string header = analysis::sheetLine(
        variance ? std::vector<std::string>{"K", "Показание, мВ²", "Теория, мВ²", "От (95 %), мВ²",
                                            "До (95 %), мВ²"}
        : kind == MeasuredKind::FalseAlarm
            ? std::vector<std::string>{"K", "H, мВ", "Оценка P", "P от (95 %)", "P до (95 %)",
                                       "P по теории"}
            : std::vector<std::string>{"H, мВ", "K", "Оценка P", "P от (95 %)", "P до (95 %)",
                                       "P по теории"});
    std::string rows;
    const auto row = [&](double held, const MeasuredPoint& p, double theory) {
        const std::vector<double> values =
            variance ? std::vector<double>{p.x, p.value, theory, p.low, p.high}
                     : std::vector<double>{held, p.x, p.value, p.low, p.high, theory};
        std::vector<std::string> fields;
        for (const double value : values)
            fields.push_back(analysis::sheetNumber(value));
        rows += analysis::sheetLine(fields);
    };
    if (variance)
        for (const MeasuredPoint& p : figures.variance.points)
            row(0.0, p, analysis::expectedVarianceReading(p.x));
    else
        for (const MeasuredSet& set : countSets(kind, figures))
            for (const MeasuredPoint& p : set.points)
                row(set.held, p,
                    kind == MeasuredKind::FalseAlarm
                        ? analysis::falseAlarmProbability(set.held, p.x)
                        : analysis::detectionProbability(p.x, set.held));
    // As in the sheet over q, a header is never written without rows.
    if (rows.empty())
        return {};
    return QByteArray::fromStdString(std::string(analysis::kSheetStart) + header + rows);
}

} // namespace charts
