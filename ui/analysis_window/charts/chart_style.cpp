/*
 * Builds the pieces every analysis chart is made of: fixed RGB colours, a Russian locale so axis
 * numbers get decimal commas, a titled chart with its legend at the bottom, value axes already
 * added to a chart, and line and area series that callers then attach with the header's template.
 */
#include "chart_style.h"

#include "number_text.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

namespace charts {

QColor theoryColour() {
    return QColor(200, 30, 30);
}

QColor noiseColour() {
    return QColor(31, 100, 180);
}

QColor signalColour() {
    return QColor(30, 140, 60);
}

QLocale russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// The exponent, where there is one, is written "E" as the Russian locale writes it.
QString probabilityText(double p) {
    return QString::fromStdString(numbers::probabilityText(p, numbers::kChartProbabilityDigits))
        .replace(u'e', u'E');
}

std::unique_ptr<QChart> newChart(const QString& title) {
    auto chart = std::make_unique<QChart>();
    chart->setTitle(title);
    // Localised numbers together with the Russian locale make axis labels print decimal commas
    // instead of points.
    chart->setLocalizeNumbers(true);
    chart->setLocale(russian());
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QValueAxis* valueAxis(QChart& chart, const QString& title, Qt::Alignment side) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    // Four significant digits at most, so 0.123456 labels as 0,1235.
    axis->setLabelFormat(QStringLiteral("%.4g"));
    chart.addAxis(axis, side);
    return axis;
}

QLineSeries* line(const QString& name, const QList<QPointF>& points, const QColor& colour,
                  Qt::PenStyle style, qreal width) {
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
                  int alpha) {
    auto* series = new QAreaSeries(upper, lower);
    // Parenting both edges to the area ties their lifetime to it, so callers can pass series made
    // by pointsOnly and keep no pointer.
    upper->setParent(series);
    if (lower)
        lower->setParent(series);
    series->setName(name);
    series->setPen(Qt::NoPen);
    // The alpha changes only the local copy; at the default 90 of 255 the shading stays
    // translucent, so the lines beneath stay visible.
    colour.setAlpha(alpha);
    series->setBrush(colour);
    return series;
}

} // namespace charts
