// What the analysis window's charts are drawn from: histograms, theory densities, thinning and
// the logarithmic probability axis, as plain points.
#include "analysis/theory.h"
#include "charts/chart_data.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(ChartData, HistogramBinsEveryValueOnceAndItsAreaIsTheShareInRange) {
    // -0.1, 2.1 and NaN fall in no bin, yet all ten values count in the total.
    const std::vector<double> values{0.0, 0.1, 0.99, 1.0, 1.5, 2.0, 2.0, -0.1, NAN, 2.1};
    const chartdata::Histogram h = chartdata::histogram(values, 0.0, 2.0, 4);
    // Bins [0, .5) [.5, 1) [1, 1.5) [1.5, 2]: the top edge falls into the last bin.
    EXPECT_EQ(h.counts, (std::vector<std::int64_t>{2, 1, 1, 3}));
    double area = 0.0;
    for (const double d : h.density)
        area += d * h.width;
    // Densities divide by all ten values, so the bars' area is the share in range, 7/10, not 1.
    EXPECT_NEAR(area, 7.0 / values.size(), 1e-12);
    const QList<QPointF> outline = chartdata::histogramOutline(h);
    EXPECT_EQ(outline.front(), QPointF(0.0, 0.0));
    EXPECT_EQ(outline.back(), QPointF(2.0, 0.0));
    // The outline is the floor at each edge plus two points on each bin's top: 2 + 2·4 = 10.
    EXPECT_EQ(outline.size(), 2 + 2 * 4);
    // Right of 1.2: from zero at 1.2, the rest of the third bin and the fourth.
    const QList<QPointF> beyond = chartdata::histogramOutlineFrom(h, 1.2);
    // From 1.2 the third and fourth bins remain, giving 2 + 2·2 = 6 points; from 2.5, past the top
    // edge, there are none.
    ASSERT_EQ(beyond.size(), 2 + 2 * 2);
    EXPECT_EQ(beyond[0], QPointF(1.2, 0.0));
    EXPECT_EQ(beyond[1], QPointF(1.2, h.density[2]));
    EXPECT_TRUE(chartdata::histogramOutlineFrom(h, 2.5).isEmpty());
}

TEST(ChartData, TheoryDensityIsTheNormalOfTheOutputAndEmptyAtZeroGain) {
    const double mean = detector::analysis::outputMean(1.0, true);
    const double sd = detector::analysis::outputSd(1.0);
    const QList<QPointF> curve =
        chartdata::theoryDensity(1.0, true, mean - 5 * sd, mean + 5 * sd, 201);
    ASSERT_EQ(curve.size(), 201);
    // 201 even points over mean ± 5 sd put index 100 exactly on the mean, which is the peak.
    EXPECT_DOUBLE_EQ(curve[100].x(), mean);
    EXPECT_NEAR(curve[100].y(), 1.0 / (sd * std::sqrt(2 * M_PI)), 1e-12);
    double area = 0.0;
    for (int i = 1; i < curve.size(); ++i)
        area += (curve[i].x() - curve[i - 1].x()) * (curve[i].y() + curve[i - 1].y()) / 2;
    EXPECT_NEAR(area, 1.0, 1e-4);
    EXPECT_TRUE(chartdata::theoryDensity(0.0, false, -1, 1, 10).isEmpty());
}

TEST(ChartData, LogAxisStartsAtTheDecadeOfTheSmallestPositiveValue) {
    struct Case {
        std::vector<double> values;
        double minimum;
    };
    // 0.0042 lies in the decade of 0.001. No positive value, or only 1.0, gives 0.1, and 1e-9 is
    // held at 1e-6.
    for (const Case& c : {Case{{0.0, 0.3, 0.0042, 1.0}, 0.001}, Case{{0.0, 0.0}, 0.1},
                          Case{{1.0, 1.0}, 0.1}, Case{{1e-9, 0.5}, 1e-6}, Case{{0.05}, 0.01}})
        EXPECT_DOUBLE_EQ(chartdata::logAxisMinimum(c.values), c.minimum);
    EXPECT_EQ(chartdata::onLogAxis(0.0, 0.001), 0.001);
    EXPECT_EQ(chartdata::onLogAxis(0.5, 0.001), 0.5);
    EXPECT_EQ(chartdata::thinnedIndices(5, 10), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // Below the limit every index stays, while 10001 thinned to three keeps the first, middle and
    // last.
    EXPECT_EQ(chartdata::thinnedIndices(10001, 3), (std::vector<std::size_t>{0, 5000, 10000}));
}

TEST(ChartData, CutAtFloorEndsACurveWhereItCrossesTheMinimum) {
    const QList<QPointF> falling{{0, 0.5}, {1, 0.1}, {2, 0.0}, {3, 0.0}};
    // The floor 0.05 is met halfway from y 0.1 to 0.0, at x = 1.5, and the curve ends there.
    EXPECT_EQ(chartdata::cutAtFloor(falling, 0.05, Qt::Vertical),
              (QList<QPointF>{{0, 0.5}, {1, 0.1}, {1.5, 0.05}}));
    // An ROC's false-alarm probability is across: the same cut on x.
    const QList<QPointF> roc{{0.0, 0.2}, {0.1, 0.6}, {0.5, 0.9}};
    // Here the cut is on x: 0.05 is halfway from 0.0 to 0.1, so y = 0.2 + 0.5·0.4 = 0.4.
    EXPECT_EQ(chartdata::cutAtFloor(roc, 0.05, Qt::Horizontal),
              (QList<QPointF>{{0.05, 0.4}, {0.1, 0.6}, {0.5, 0.9}}));
    EXPECT_EQ(chartdata::cutAtFloor({{0, 0.5}, {1, 0.2}}, 0.1, Qt::Vertical),
              (QList<QPointF>{{0, 0.5}, {1, 0.2}}));
}

} // namespace
