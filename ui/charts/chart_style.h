// What the analysis window's charts share: their colours, a chart titled with its legend beside
// it and drawing its lines in the legend, one style for every number on its axes and labels,
// axes that label themselves in that style, and lines and areas drawn against the chart's axes.
#pragma once

#include <QCategoryAxis>
#include <QChart>
#include <QColor>
#include <QList>
#include <QLocale>
#include <QPicture>
#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QAreaSeries;
class QLineSeries;

namespace charts {

// The points of a theory curve between two settings.
constexpr int kTheoryPoints = 300;

// The noise alone, and the filter's output.
QColor noiseColour();
// The signal and what comes of it.
QColor signalColour();
// The colour of the n-th of several sets: twelve that tell apart, then again from the first.
QColor setColour(std::size_t n);

QLocale russian();

// A number as every chart writes it: a decimal comma, thousands parted by a thin space from
// 10 000 on, and a value below 0,001 other than zero as a power of ten, 10⁻⁵ or 3,7·10⁻⁵; to the
// given number of significant digits, trailing zeros dropped, never in E notation.
QString numberText(double value, int significant = 6);
// A probability with three significant digits, or as many more as it takes to tell it from 0
// and from 1 (up to six decimals, then 1 − 3·10⁻¹⁴): only an exact 0 or 1 reads as one.
QString probabilityText(double p);

std::unique_ptr<QChart> newChart(const QString& title);

// How an axis places its values: as they are, or by their logarithm for probabilities down to a
// power of ten.
enum class Scale { Linear, Logarithmic };

// A value axis labelled in numberText at round values, relabelled whenever its range changes
// (a zoom). On a logarithmic scale it stands for log10 of the values: the series give it
// onScale(value), and its labels read the powers of ten.
QCategoryAxis* numberAxis(QChart& chart, const QString& title, Qt::Alignment side,
                          Scale scale = Scale::Linear);
// Ends the axis at the round values next to low and high, so that it ends near the data.
void fitAxis(QCategoryAxis& axis, double low, double high);
// Where a value goes on a logarithmic axis.
double onScale(double value);
// The round values that label the range [low, high] on the scale, about five to ten of them.
std::vector<double> tickValues(double low, double high, Scale scale);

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
// Areas show in the legend as filled squares of their colour, lines as lines: called once the
// chart holds its series.
void squareAreaMarkers(QChart& chart);

// The chart laid out at the given size, whatever size it has on the screen (or none, when it was
// never shown), recorded as the painting commands that draw it: played on a PDF or a printer it
// stays lines and text at any scale. The chart keeps its own size afterwards.
QPicture recordedChart(QChart& chart, QSize layout);
// Leaves the series out of the legend.
void hideFromLegend(QChart& chart, QAbstractSeries* series);

} // namespace charts
