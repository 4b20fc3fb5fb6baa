/*
 * Gives the charts their shared look: fixed colours, a Russian locale, and number text with a
 * decimal comma, thin-spaced thousands and powers of ten. numberAxis ties each axis' rangeChanged
 * to labelTicks, which clears and rebuilds the labels from tickValues. fitAxis aims at kTicks
 * steps and tickValues at kTicks + 1, both through roundStep, so a fitted range gets a label at
 * each step. The series helpers build lines and areas; recordedChart lays a chart out at a given
 * size, records it into a QPicture and restores its geometry.
 */
#include "chart_style.h"

#include "numbers/number_text.h"

#include <QAreaSeries>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

constexpr QChar kThinSpace(0x2009);
constexpr int kMostDecimals = 17;
// A probability near 1 in at most so many decimals.
constexpr int kMostNearOne = 6;

// Maps each decimal digit of |n| to its superscript through digitValue, so −12 becomes ⁻¹².
QString superscript(int n) {
    static const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString text = n < 0 ? QStringLiteral("⁻") : QString();
    for (const QChar c : QString::number(std::abs(n)))
        text += digits[c.digitValue()];
    return text;
}

// Fixed digits without trailing zeros, the decimal comma, and thin spaces between the thousands
// of a number from 10 000 on.
QString fixedText(double value, int decimals) {
    // Formats the magnitude and adds the sign last, only when the text is not zero: −0.0001 at 2
    // decimals reads 0, not −0.
    QString text = QString::number(std::fabs(value), 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // The digits before the point; grouping starts at five of them, so 1234 stays whole and 12345
    // reads 12 345.
    const qsizetype point = text.contains(u'.') ? text.indexOf(u'.') : text.size();
    if (point >= 5)
        for (qsizetype at = point - 3; at > 0; at -= 3)
            text.insert(at, kThinSpace);
    text.replace(u'.', u',');
    return value < 0 && text != QStringLiteral("0") ? u'-' + text : text;
}

QString powerText(double value, int significant) {
    // 3.7e-5 at 2 significant digits gives exponent −5 and mantissa 3,7, so the text is 3,7·10⁻⁵.
    int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    QString mantissa = fixedText(std::fabs(value) / std::pow(10.0, exponent), significant - 1);
    // For example 9.99e-9 at 2 digits gives mantissa 10, which becomes 1 at exponent −8 and reads
    // 10⁻⁸.
    if (mantissa == QStringLiteral("10")) { // rounded up to the next power
        mantissa = QStringLiteral("1");
        ++exponent;
    }
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const QString power = QStringLiteral("10") + superscript(exponent);
    return sign + (mantissa == QStringLiteral("1") ? power : mantissa + u'·' + power);
}

double roundStep(double raw) {
    // The smallest of 1, 2, 5 or 10 times raw's decade that reaches raw; the 1e-9 tolerance keeps
    // an exact step from being pushed up by rounding. Raw 0.37 gives decade 0.1 and step 0.5.
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * decade >= raw * (1 - 1e-9))
            return m * decade;
    return 10.0 * decade;
}

constexpr double kTicks = 8.0;

// Tells whether a log tick is a whole exponent; labelTicks writes powers only when every tick is
// one.
bool wholePower(double exponent) {
    return std::fabs(exponent - std::round(exponent)) < 1e-9;
}

// Decades on a logarithmic axis read 10⁻³, 10⁻² ... 1; within less than two decades (a zoom)
// every tick reads as its value, 0,02 beside 0,05 and 0,1.
QString tickText(double value, Scale scale, bool decades) {
    if (scale == Scale::Linear)
        return numberText(value);
    // Here value is an exponent, so its power of ten is written with two significant digits:
    // log10(2) − 1 reads 0,2.
    if (!decades)
        return numberText(std::pow(10.0, value), 2);
    const int exponent = static_cast<int>(std::round(value));
    return exponent == 0 ? QStringLiteral("1") : QStringLiteral("10") + superscript(exponent);
}

void labelTicks(QCategoryAxis& axis, Scale scale) {
    // The previous range's labels go first, so a zoom does not add to them.
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    axis.setStartValue(axis.min());
    const std::vector<double> ticks = tickValues(axis.min(), axis.max(), scale);
    const bool decades = std::all_of(ticks.begin(), ticks.end(), wholePower);
    for (const double value : ticks)
        axis.append(tickText(value, scale, decades), value);
}

} // namespace

QColor noiseColour() {
    return QColor(31, 100, 180);
}

QColor signalColour() {
    return QColor(30, 140, 60);
}

QColor setColour(std::size_t n) {
    static const QColor colours[] = {
        QColor(31, 100, 180), QColor(214, 39, 40), QColor(30, 140, 60),   QColor(148, 103, 189),
        QColor(255, 127, 14), QColor(140, 86, 75), QColor(227, 119, 194), QColor(23, 190, 207),
        QColor(188, 189, 34), QColor(57, 59, 121), QColor(99, 121, 57),   QColor(0, 0, 0)};
    // The index wraps, so the thirteenth set takes the first colour again.
    return colours[n % std::size(colours)];
}

QLocale russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString numberText(double value, int significant) {
    // Zero, the infinities and NaN all read 0.
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    if (std::fabs(value) < 1e-3)
        return powerText(value, significant);
    // Decimals are significant − 1 − exponent, clamped to 0..17: 123.456 at 6 significant digits
    // has exponent 2 and gets 3 decimals, while 1234567 gets none.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    return fixedText(value, std::clamp(significant - 1 - exponent, 0, kMostDecimals));
}

QString probabilityText(double p) {
    if (!(p > 0.0))
        return QStringLiteral("0");
    if (p >= 1.0)
        return QStringLiteral("1");
    if (p < 0.5)
        return numberText(p, 3);
    // Near 1, as many decimals as it takes for the text to stay below 1; closer still, by how
    // much it falls short of 1.
    int decimals = 3;
    // Adds decimals while the rounded text still reads 1: 0.99996 reads 1 at 3 and 4 decimals and
    // 0,99996 at 5.
    while (decimals <= kMostNearOne && fixedText(p, decimals) == QStringLiteral("1"))
        ++decimals;
    // p = 1 − 1e-8 gets past six decimals and reads 1 − 10⁻⁸.
    if (decimals > kMostNearOne)
        return QStringLiteral("1 − ") + numberText(1.0 - p, 2);
    return fixedText(p, decimals);
}

std::unique_ptr<QChart> newChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    chart->setLocalizeNumbers(true);
    chart->setLocale(russian());
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Lines show in the legend as short lines, solid, dashed or dotted as drawn.
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    return chart;
}

QCategoryAxis* numberAxis(QChart& chart, const QString& title, Qt::Alignment side, Scale scale) {
    auto* axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart.addAxis(axis, side);
    // The axis is the connection's context, so the connection ends when the axis is destroyed.
    QObject::connect(axis, &QValueAxis::rangeChanged, axis,
                     [axis, scale] { labelTicks(*axis, scale); });
    return axis;
}

void fitAxis(QCategoryAxis& axis, double low, double high) {
    // An empty or reversed range is widened by half a unit on each side: 3..3 becomes 2.5..3.5.
    if (!(high > low)) {
        low -= 0.5;
        high += 0.5;
    }
    const double step = roundStep((high - low) / kTicks);
    // The ends snap outward to multiples of the step, and the 1e-9 keeps an end already on a step:
    // 0.13..0.87 gives a step of roundStep(0.0925) = 0.1 and a range of 0.1..0.9.
    axis.setRange(std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step);
}

double onScale(double value) {
    return std::log10(value);
}

std::vector<double> tickValues(double low, double high, Scale scale) {
    std::vector<double> ticks;
    if (!(high > low))
        return ticks;
    if (scale == Scale::Logarithmic) {
        // Whole exponents inside the range, with a tolerance for an end already on a decade; over
        // more than ten decades, every second one.
        const double first = std::ceil(low - 1e-9);
        const double last = std::floor(high + 1e-9);
        const double every = last - first > 10 ? 2.0 : 1.0;
        if (last - first >= 2) {
            for (double e = first; e <= last; e += every)
                ticks.push_back(e);
            return ticks;
        }
        // Less than two decades shown (a zoom): 1, 2 and 5 times each power.
        for (double e = std::floor(low); e <= high; ++e)
            for (const double m : {1.0, 2.0, 5.0}) {
                // With a range of −1.5..−0.5 the ticks kept are the logarithms of 0.05, 0.1 and
                // 0.2.
                const double at = e + std::log10(m);
                if (at >= low - 1e-9 && at <= high + 1e-9)
                    ticks.push_back(at);
            }
        if (ticks.size() >= 2)
            return ticks;
        // Fewer than two such ticks: falls back to even linear steps over the exponents.
        ticks.clear();
    }
    // At most kTicks + 1 steps: a range fitted to kTicks steps is labelled at every one.
    const double step = roundStep((high - low) / (kTicks + 1));
    for (double i = std::ceil(low / step - 1e-9); i <= std::floor(high / step + 1e-9); ++i)
        ticks.push_back(i * step == 0.0 ? 0.0 : i * step);
    return ticks;
}

QLineSeries* line(const QString& name, const QList<QPointF>& points, const QColor& colour,
                  Qt::PenStyle style, qreal width) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->replace(points);
    QPen pen(colour, width, style);
    // Short dashes, so that the legend's short sample of the line shows them too.
    if (style == Qt::DashLine)
        pen.setDashPattern({2.5, 1.5});
    series->setPen(pen);
    return series;
}

QLineSeries* pointsOnly(const QList<QPointF>& points) {
    auto* series = new QLineSeries;
    series->replace(points);
    return series;
}

QAreaSeries* area(const QString& name, QLineSeries* upper, QLineSeries* lower, QColor colour,
                  int alpha) {
    auto* series = new QAreaSeries(upper, lower);
    // The edge series get the area as their parent, so they are deleted with it.
    upper->setParent(series);
    if (lower)
        lower->setParent(series);
    series->setName(name);
    series->setPen(Qt::NoPen);
    // The colour was passed by value, so the alpha changes only this copy.
    colour.setAlpha(alpha);
    series->setBrush(colour);
    return series;
}

void squareAreaMarkers(QChart& chart) {
    for (QLegendMarker* marker : chart.legend()->markers())
        if (marker->type() == QLegendMarker::LegendMarkerTypeArea)
            marker->setShape(QLegend::MarkerShapeRectangle);
}

void hideFromLegend(QChart& chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart.legend()->markers(series))
        marker->setVisible(false);
}

QPicture recordedChart(QChart& chart, QSize layout) {
    // A chart draws only in a scene: one of its own while it is in none.
    QGraphicsScene ownScene;
    // A chart already in a scene is drawn in that scene; one in none is added to ownScene and
    // removed again before ownScene, which would delete its items, goes out of scope.
    QGraphicsScene* scene = chart.scene();
    if (!scene) {
        scene = &ownScene;
        ownScene.addItem(&chart);
    }
    const QRectF shown = chart.geometry();
    chart.setGeometry(QRectF(QPointF(0, 0), layout));
    // Activating the layout applies the new size before the scene is rendered.
    chart.layout()->activate();
    QPicture picture;
    {
        // The painter is scoped so that it has ended before the picture is returned.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(0, 0), layout);
        scene->render(&painter, area, area);
    }
    // The old geometry is restored and laid out again, so the chart on the screen is unchanged.
    chart.setGeometry(shown);
    chart.layout()->activate();
    if (scene == &ownScene)
        ownScene.removeItem(&chart);
    return picture;
}

} // namespace charts
