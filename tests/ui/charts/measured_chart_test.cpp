// The figures of the student's own counts on a logarithmic probability axis: the axis reaches
// down to a decade below the smallest measured value, a count of nothing has no point there but
// keeps its interval, and the theory stops where the axis ends.
#include "analysis/measured_figures.h"
#include "charts/chart_style.h"
#include "charts/measured_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QScatterSeries>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(MeasuredChart, PutsFalseAlarmsOnALogarithmicAxis) {
    const std::vector<detector::Measurement> rows{
        {detector::Setup::FalseAlarm, 1.0, 10.0, {0.0, 1000, 3}, 0},
        {detector::Setup::FalseAlarm, 1.0, 20.0, {0.0, 1000, 40}, 0},
        {detector::Setup::FalseAlarm, 1.0, 40.0, {0.0, 1000, 0}, 0}};
    const auto figures = detector::analysis::measuredFigures(rows);
    const auto chart =
        charts::measuredChart(charts::MeasuredKind::FalseAlarm, figures, 7, true);

    const auto* y = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).front());
    ASSERT_NE(y, nullptr);
    EXPECT_DOUBLE_EQ(y->max(), 0.0);
    // The exact interval of 3 of 1000 starts at 6,2·10⁻⁴: the axis shows 10⁻⁴ and up.
    EXPECT_DOUBLE_EQ(y->min(), -4.0);

    std::vector<double> measured;
    int strokes = 0;
    for (QAbstractSeries* series : chart->series()) {
        if (auto* points = qobject_cast<QScatterSeries*>(series))
            for (const QPointF& p : points->points())
                measured.push_back(p.y());
        else if (auto* line = qobject_cast<QLineSeries*>(series)) {
            strokes += line->count() == 2 && line->at(0).x() == line->at(1).x();
            for (const QPointF& p : line->points())
                EXPECT_GE(p.y(), y->min() - 1e-12);
        }
    }
    EXPECT_EQ(measured.size(), 2u);
    EXPECT_NEAR(measured.front(), std::log10(0.003), 1e-12);
    EXPECT_EQ(strokes, 3); // the zero count's interval too
}

} // namespace
