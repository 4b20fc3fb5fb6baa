// What the analysis window's charts share: their colours, a chart titled with its legend below
// and its numbers in Russian, value axes, and lines and areas drawn against the chart's own axes.
#pragma once

#include <QChart>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QString>

#include <memory>

class QAreaSeries;
class QLineSeries;
class QValueAxis;

namespace charts {

// The points of a theory curve between two settings.
constexpr int kTheoryPoints = 300;

// The colour of every theory curve.
QColor theoryColour();
// The noise alone, and the filter's output.
QColor noiseColour();
// The signal and what comes of it.
QColor signalColour();

QLocale russian();
// A probability to three digits with a decimal comma.
QString probabilityText(double p);

std::unique_ptr<QChart> newChart(const QString& title);
QValueAxis* valueAxis(QChart& chart, const QString& title, Qt::Alignment side);

// Every series is drawn against the chart's own axes.
template <typename Series>
Series* attached(QChart& chart, Series* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    return series;
}

QLineSeries* line(const QString& name, const QList<QPointF>& points, const QColor& colour,
                  Qt::PenStyle style = Qt::SolidLine, qreal width = 2.0);
// A series that only carries points, as the edge of an area.
QLineSeries* pointsOnly(const QList<QPointF>& points);
// The area between upper and lower (the axis when lower is null), which it takes over.
QAreaSeries* area(const QString& name, QLineSeries* upper, QLineSeries* lower, QColor colour,
                  int alpha = 90);

} // namespace charts
