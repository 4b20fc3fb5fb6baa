#include "analysis/theory.h"
#include "analysis/variants.h"
#include "analysis_window/analysis_window.h"
#include "charts/chart_data.h"
#include "charts/chart_style.h"
#include "charts/curve_chart.h"
#include "charts/distribution_chart.h"
#include "charts/oscillogram_chart.h"
#include "main_window/Unit1.h"
#include "model/setup.h"
#include "platform/message_box.h"
#include "platform/save_dialog.h"
#include "platform/screen.h"
#include "platform/seam.h"
#include "qt_printers.h"
#include "worker_wait.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAreaSeries>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

using charts::CurveKind;

// ---- what turns data into the charts ----

// The curve chart: the band spans each row's interval, the points are the estimates, every
// series on the chart's own axes, the theory named and coloured; zeros lifted on a log axis.
TEST(CurveChart, BandsPointsTheoryAndLogAxis) {
    detector::analysis::SeriesRequest request;
    request.seed = 3;
    request.runs = 2;
    request.thresholds = {0, 20, 40, 60};
    const auto rows = detector::analysis::drawSeries(request);
    ASSERT_TRUE(rows);
    for (const bool log : {false, true}) {
        const auto chart = charts::curveChart(CurveKind::FalseAlarmOverThreshold, {*rows}, log);
        const auto series = chart->series();
        ASSERT_EQ(series.size(), 3);
        const auto* band = qobject_cast<QAreaSeries*>(series[0]);
        ASSERT_NE(band, nullptr);
        std::vector<double> shown;
        for (const auto& row : rows->counts)
            shown.insert(shown.end(), {row.estimate, row.low});
        const double minimum = log ? chartdata::logAxisMinimum(shown) : 0.0;
        const auto onAxis = [&](double p) {
            return log ? charts::onScale(std::max(p, minimum)) : p;
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(band->upperSeries()->at(i).y(), onAxis(rows->counts[i].high));
            EXPECT_DOUBLE_EQ(band->lowerSeries()->at(i).y(), onAxis(rows->counts[i].low));
        }
        // The theory dashed in the colour of its points.
        EXPECT_EQ(series[2]->name(), "Теория");
        const QPen theory = qobject_cast<QLineSeries*>(series[2])->pen();
        EXPECT_EQ(theory.color(), qobject_cast<QScatterSeries*>(series[1])->color());
        EXPECT_FALSE(theory.dashPattern().isEmpty()); // dashed
        for (QAbstractSeries* s : series)
            EXPECT_EQ(s->attachedAxes().size(), 2) << s->name().toStdString();
        const auto vertical = chart->axes(Qt::Vertical);
        ASSERT_EQ(vertical.size(), 1);
        auto* axis = qobject_cast<QCategoryAxis*>(vertical[0]);
        ASSERT_NE(axis, nullptr);
        EXPECT_DOUBLE_EQ(axis->min(), onAxis(minimum));
        EXPECT_EQ(axis->categoriesLabels().back(), "1");
        EXPECT_TRUE(axis->categoriesLabels().front().startsWith(log ? "10⁻" : "0"));
    }
}

// On a logarithmic axis a point that counted nothing is not drawn at the axis' bottom as if
// measured there, and the theory ends where it falls below the axis instead of running along
// it; the linear axis shows every point.
TEST(CurveChart, LogAxisLeavesOutWhatItCannotShow) {
    detector::analysis::SeriesRequest request;
    request.seed = 3;
    request.runs = 1;
    request.thresholds = {0, 20, 40, 60, 80}; // K = 1: nothing beyond 40 in 1000 trials
    const auto rows = detector::analysis::drawSeries(request);
    ASSERT_TRUE(rows);
    std::vector<double> measured;
    for (const auto& row : rows->counts)
        if (row.count > 0)
            measured.push_back(row.estimate);
    ASSERT_LT(measured.size(), rows->counts.size());
    for (const bool log : {false, true}) {
        const auto chart = charts::curveChart(CurveKind::FalseAlarmOverThreshold, {*rows}, log);
        const auto* points = qobject_cast<QScatterSeries*>(chart->series()[1]);
        ASSERT_NE(points, nullptr);
        const auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical)[0]);
        if (!log) {
            EXPECT_EQ(points->count(), static_cast<int>(rows->counts.size()));
            continue;
        }
        ASSERT_NE(axis, nullptr);
        ASSERT_EQ(points->count(), static_cast<int>(measured.size()));
        for (int i = 0; i < points->count(); ++i)
            EXPECT_DOUBLE_EQ(points->at(i).y(),
                             charts::onScale(measured[static_cast<std::size_t>(i)]));
        const auto* theory = qobject_cast<QLineSeries*>(chart->series()[2]);
        ASSERT_GT(theory->count(), 1);
        for (const QPointF& p : theory->points())
            EXPECT_GE(p.y(), axis->min());
        // The curve ends on the axis where the theory crosses it, before the range's end.
        EXPECT_DOUBLE_EQ(theory->points().back().y(), axis->min());
        EXPECT_LT(theory->points().back().x(), 80.0);
    }
}

// One number style everywhere: a decimal comma, a thin space between thousands from 10 000 on,
// powers of ten instead of E notation, and probabilities that read 0 or 1 only when exact.
TEST(ChartStyle, NumbersAndProbabilitiesReadInOneStyle) {
    const std::pair<double, const char*> numbers[] = {{0, "0"},
                                                      {25, "25"},
                                                      {-40, "-40"},
                                                      {0.25, "0,25"},
                                                      {1234.5, "1234,5"},
                                                      {12345, "12\u2009345"},
                                                      {1e6, "1\u2009000\u2009000"},
                                                      {-50000, "-50\u2009000"},
                                                      {0.001, "0,001"},
                                                      {1e-4, "10⁻⁴"},
                                                      {3.69e-5, "3,69·10⁻⁵"},
                                                      {5e-5, "5·10⁻⁵"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(charts::numberText(value), QString(text)) << value;
    const std::pair<double, const char*> probabilities[] = {{0, "0"},
                                                            {1, "1"},
                                                            {0.5, "0,5"},
                                                            {0.953, "0,953"},
                                                            {0.99996, "0,99996"},
                                                            {0.9999996, "1 − 4·10⁻⁷"},
                                                            {0.0123, "0,0123"},
                                                            {3.69e-5, "3,69·10⁻⁵"},
                                                            {0.999, "0,999"},
                                                            {0.9995, "0,9995"}};
    for (const auto& [p, text] : probabilities)
        EXPECT_EQ(charts::probabilityText(p), QString(text)) << p;
}

// An axis labels round values in that style over any range, tiny or huge, linear or
// logarithmic, and ends at the round values next to the data.
TEST(ChartStyle, AxisLabelsOverRanges) {
    using charts::Scale;
    struct Case {
        Scale scale;
        double low, high;
        QStringList labels;
    };
    const Case cases[] = {
        {Scale::Linear,
         -38000,
         41000,
         {"-40\u2009000", "-30\u2009000", "-20\u2009000", "-10\u2009000", "0", "10\u2009000",
          "20\u2009000", "30\u2009000", "40\u2009000", "50\u2009000"}},
        {Scale::Linear, 0, 4.3e-5, {"0", "10⁻⁵", "2·10⁻⁵", "3·10⁻⁵", "4·10⁻⁵", "5·10⁻⁵"}},
        {Scale::Linear, 0, 0.043, {"0", "0,01", "0,02", "0,03", "0,04", "0,05"}},
        {Scale::Linear, -0.6, 0.55, {"-0,6", "-0,4", "-0,2", "0", "0,2", "0,4", "0,6"}},
        {Scale::Logarithmic, -5, 0, {"10⁻⁵", "10⁻⁴", "10⁻³", "10⁻²", "10⁻¹", "1"}},
        {Scale::Logarithmic, -1.5, 0, {"0,05", "0,1", "0,2", "0,5", "1"}}};
    for (const Case& c : cases) {
        QChart chart;
        QCategoryAxis* axis = charts::numberAxis(chart, "x", Qt::AlignBottom, c.scale);
        if (c.scale == Scale::Linear)
            charts::fitAxis(*axis, c.low, c.high);
        else
            axis->setRange(c.low, c.high);
        EXPECT_EQ(axis->categoriesLabels(), c.labels) << c.low << " " << c.high;
        for (const QString& label : axis->categoriesLabels())
            EXPECT_FALSE(label.contains(u'E') || label.contains(u'e')) << label.toStdString();
    }
}

// The legend keeps every set whole in a 900 × 600 window: with one set its mark, band and
// theory; with several one entry per K in its own colour and a grey key of the three marks. The
// theory is dashed in the colour of its points.
TEST(CurveChart, LegendTellsUpToTwelveSetsApart) {
    detector::analysis::SeriesRequest request;
    request.kind = detector::analysis::SeriesKind::Roc;
    request.seed = 4;
    request.runs = 1;
    request.thresholds = {0, 20, 40};
    for (const std::size_t count : {1u, 4u, 12u}) {
        std::vector<double> more;
        for (std::size_t k = 1; k < count; ++k)
            more.push_back(static_cast<double>(k + 1));
        std::vector<detector::analysis::SeriesRows> sets;
        for (const auto& one : detector::analysis::requestPerGain(request, more))
            sets.push_back(*detector::analysis::drawSeries(one));
        QChartView view(charts::curveChart(CurveKind::Roc, sets, false).release());
        view.resize(900, 560);
        view.show();
        QCoreApplication::processEvents();
        QStringList labels;
        std::set<QRgb> colours;
        for (const QLegendMarker* marker : view.chart()->legend()->markers())
            if (marker->isVisible()) {
                labels << marker->label();
                colours.insert(marker->brush().color().rgb());
            }
        if (count == 1) {
            EXPECT_EQ(labels,
                      QStringList({"95 %-интервал, K = 1", "Измерено, K = 1", "Теория, K = 1"}));
        } else {
            ASSERT_EQ(labels.size(), static_cast<int>(count) + 3);
            EXPECT_EQ(labels.front(), "K = 1");
            EXPECT_EQ(labels[static_cast<int>(count) - 1], QString("K = %1").arg(count));
            EXPECT_EQ(labels.mid(static_cast<int>(count)),
                      QStringList({"95 %-интервал", "Измерено", "Теория"}));
            EXPECT_EQ(colours.size(), count + 1) << "a colour per K and the key's grey";
        }
        const auto series = view.chart()->series();
        for (std::size_t s = 0; s < count; ++s) {
            const auto* points = qobject_cast<QScatterSeries*>(series[static_cast<int>(3 * s + 1)]);
            const auto* theory = qobject_cast<QLineSeries*>(series[static_cast<int>(3 * s + 2)]);
            ASSERT_TRUE(points && theory);
            EXPECT_EQ(theory->pen().color(), points->color());
            EXPECT_FALSE(theory->pen().dashPattern().isEmpty()); // dashed
        }
        // Every entry drawn within the view: the legend is not cut off.
        QStringList drawn;
        for (QGraphicsItem* item : view.scene()->items())
            if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                if (item->isVisible() &&
                    view.rect().contains(
                        view.mapFromScene(item->sceneBoundingRect()).boundingRect()))
                    drawn << text->toPlainText();
        for (const QString& label : labels)
            EXPECT_TRUE(drawn.contains(label)) << count << " sets: " << label.toStdString();
    }
}

// ---- the window ----

class Analysis : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<AnalysisWindow>();
        window->resize(900, 600);
        window->show();
    }
    // The window goes before the services it used are put back by their guards.
    void TearDown() override { window.reset(); }
    DistributionPage& dist() { return window->distributionPage(); }
    CurvePage& curves() { return window->curvePage(); }
    OscillogramPage& osc() { return window->oscillogramPage(); }
    static bool finished(RunWorker& worker) { return runFinished(worker); }
    QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray tool(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(DETECTOR_MEASURE), QStringList{"series", "--sheet"} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.readAllStandardOutput();
    }
    void setCurve(CurveKind kind, double gain, double threshold, double from, double to,
                  double step, int runs, const QString& seed) {
        Ui::CurvePage& form = curves().form();
        form.curveKind->setCurrentIndex(static_cast<int>(kind));
        form.curveGain->SetVal(gain);
        form.curveThreshold->SetVal(threshold);
        form.curveFrom->SetVal(from);
        form.curveTo->SetVal(to);
        form.curveStep->SetVal(step);
        form.curveRuns->setValue(runs);
        form.curveSeed->setText(seed);
    }

    std::optional<QString> m_answer;
    std::optional<platform::SaveDialogSettings> m_settings;
    platform::ScopedService<platform::setSaveDialogRunner> m_runner{
        [this](const platform::SaveDialogSettings& settings) {
            m_settings = settings;
            return m_answer;
        }};
    std::unique_ptr<AnalysisWindow> window;
};

// The characteristics' saved data equal the series tool's sheet, byte for byte, for the same
// seed, range and runs: over thresholds, over gains, and an ROC for several gains (one tool call
// each, the header once).
TEST_F(Analysis, CurveDataEqualTheSeriesTool) {
    struct Case {
        CurveKind kind;
        double gain, threshold, from, to, step;
        int runs;
        QString seed;
        QStringList args;
    };
    const Case cases[] = {
        {CurveKind::FalseAlarmOverThreshold,
         1.5,
         25,
         0,
         45,
         7.5,
         1,
         "7",
         {"--seed", "7", "--gain", "1.5", "--threshold", "0:45:7.5", "false-alarm"}},
        {CurveKind::DetectionOverThreshold,
         4,
         25,
         60,
         140,
         20,
         3,
         "4000000000",
         {"--seed", "4000000000", "--runs", "3", "--gain", "4", "--threshold", "60:140:20",
          "detection"}},
        {CurveKind::DetectionOverGain,
         1,
         20,
         0,
         6,
         1.5,
         2,
         "3",
         {"--seed", "3", "--runs", "2", "--gain", "0:6:1.5", "--threshold", "20", "detection"}},
        {CurveKind::DetectionAtFalseAlarm,
         1,
         20,
         0.5,
         3,
         0.5,
         2,
         "6",
         {"--seed", "6", "--runs", "2", "--gain", "0.5:3:0.5", "--false-alarm", "0.01",
          "detection"}},
    };
    for (const Case& c : cases) {
        setCurve(c.kind, c.gain, c.threshold, c.from, c.to, c.step, c.runs, c.seed);
        curves().bar().run->click();
        ASSERT_TRUE(finished(curves().worker()));
        EXPECT_EQ(curves().dataCsv(), tool(c.args)) << c.args.join(' ').toStdString();
    }
    setCurve(CurveKind::Roc, 2, 25, 0, 120, 10, 2, "5");
    curves().form().curveGains->setText("4; 0,5");
    curves().bar().run->click();
    ASSERT_TRUE(finished(curves().worker()));
    QByteArray expected;
    for (const char* gain : {"2", "4", "0.5"}) {
        const QByteArray one =
            tool({"--seed", "5", "--runs", "2", "--gain", gain, "--threshold", "0:120:10", "roc"});
        expected += expected.isEmpty() ? one : one.mid(one.indexOf("\r\n") + 2);
    }
    EXPECT_EQ(curves().dataCsv(), expected);
    EXPECT_EQ(curves().curveSets().size(), 3u);
}

// «Pпо от q при заданной Pлт»: a range of K with H off and Pлт on; the measured points over
// q = 10/K beside the theory at the exact Neyman–Pearson threshold; its title, file name,
// command and the run given to the journal say the Pлт. A Pлт of 0 or 1 and a K of 0 are
// refused before a run starts.
TEST_F(Analysis, DetectionOverQAtAFixedFalseAlarm) {
    using namespace detector::analysis;
    Ui::CurvePage& form = curves().form();
    setCurve(CurveKind::DetectionAtFalseAlarm, 1, 25, 1, 5, 1, 2, "3");
    EXPECT_FALSE(form.curveGain->isEnabled());
    EXPECT_FALSE(form.curveThreshold->isEnabled());
    EXPECT_TRUE(form.curveFalseAlarm->isEnabled());
    EXPECT_EQ(form.curveFromLabel->text(), "K от");
    form.curveFalseAlarm->SetVal(0.05);
    std::vector<session::Series> completed;
    QObject::connect(window.get(), &AnalysisWindow::seriesCompleted,
                     [&](const std::vector<session::Series>& series) { completed = series; });
    curves().bar().run->click();
    ASSERT_TRUE(finished(curves().worker()));

    const QChart& chart = *curves().chartView()->chart();
    EXPECT_TRUE(
        chart.title().endsWith("<br>Pлт = 0,05, серий по 1000 опытов: 2, начальное значение 3"))
        << chart.title().toStdString();
    const auto* points = qobject_cast<QScatterSeries*>(chart.series()[1]);
    const auto* theory = qobject_cast<QLineSeries*>(chart.series()[2]);
    ASSERT_TRUE(points && theory);
    const std::vector<CountRow>& rows = curves().curveSets().front().counts;
    ASSERT_EQ(points->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(points->at(i).x(), 10.0 / (i + 1));
        EXPECT_EQ(points->at(i).y(), rows[static_cast<std::size_t>(i)].estimate);
    }
    ASSERT_GT(theory->count(), 2);
    for (const QPointF& t : theory->points()) {
        EXPECT_GE(t.x(), 2.0 - 1e-12);
        EXPECT_LE(t.x(), 10.0 + 1e-12);
        const double gain = 10.0 / t.x();
        EXPECT_EQ(t.y(), detectionProbability(gain, thresholdForFalseAlarm(gain, 0.05)));
    }
    EXPECT_EQ(curves().fileName(), "Pпо от q, Pлт=0,05, серий 2");
    const QString command =
        "detector-measure series --seed 3 --runs 2 --gain 1:5:1 --false-alarm 0.05 detection";
    EXPECT_EQ(curves().replayCommands(), QStringList{command});
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].kind, session::Series::Kind::DetectionAtFalseAlarm);
    EXPECT_EQ(completed[0].falseAlarm, 0.05);
    EXPECT_EQ(completed[0].total, seriesTotal(curves().curveSets().front()));

    const struct {
        double falseAlarm, from;
        QString message;
    } refused[] = {
        {0, 1, "Pлт задана неверно: нужна вероятность больше 0 и меньше 1"},
        {1, 1, "Pлт задана неверно"},
        {0.05, 0, "Диапазон K задан неверно: для Pпо от q = 10/K все K должны быть больше 0."},
    };
    for (const auto& r : refused) {
        platform::MessageRecorder messages;
        form.curveFalseAlarm->SetVal(r.falseAlarm);
        form.curveFrom->SetVal(r.from);
        curves().bar().run->click();
        ASSERT_EQ(messages.texts().size(), 1u) << r.message.toStdString();
        EXPECT_TRUE(messages.texts()[0].startsWith(r.message)) << messages.texts()[0].toStdString();
        EXPECT_TRUE(curves().bar().run->isEnabled());
        EXPECT_EQ(completed.size(), 1u);
    }
}

// «Ещё K» takes either decimal mark; what is not a gain (nan, inf) or too many of them is
// refused with a message that says which, and no run starts.
TEST_F(Analysis, FurtherGainsAreReadAsTheFieldsReadThem) {
    setCurve(CurveKind::Roc, 2, 25, 0, 60, 10, 1, "5");
    curves().form().curveGains->setText("1.5; 2,5");
    curves().bar().run->click();
    ASSERT_TRUE(finished(curves().worker()));
    ASSERT_EQ(curves().curveSets().size(), 3u);
    EXPECT_EQ(curves().curveSets()[1].roc.front().gain, 1.5);
    EXPECT_EQ(curves().curveSets()[2].roc.front().gain, 2.5);

    std::string many;
    for (int k = 1; k <= 12; ++k)
        many += std::to_string(k) + ";";
    const struct {
        QString text;
        QString message;
    } refused[] = {
        {"nan", "Недопустимое значение K «nan»: это не число."},
        {"3; inf", "Недопустимое значение K «inf»: это не число."},
        {"1001", "Недопустимое значение K «1001»: допускается число от 0 до 1000."},
        {QString::fromStdString(many),
         "Слишком много значений в «Ещё K»: 12. Допускается не больше 11, чтобы на графике было "
         "не больше 12 кривых."},
    };
    for (const auto& r : refused) {
        platform::MessageRecorder messages;
        curves().form().curveGains->setText(r.text);
        curves().bar().run->click();
        ASSERT_EQ(messages.texts().size(), 1u) << r.text.toStdString();
        EXPECT_TRUE(messages.texts()[0].startsWith(r.message)) << messages.texts()[0].toStdString();
        EXPECT_TRUE(curves().bar().run->isEnabled());
        EXPECT_EQ(curves().curveSets().size(), 3u);
    }
}

// A run of gains whose runs would take hours is refused before it starts, with its size and
// how long it would take; one that is allowed shows its estimate beside the progress.
TEST_F(Analysis, RunsOverGainsAreBoundedAndEstimated) {
    platform::MessageRecorder messages;
    setCurve(CurveKind::DetectionOverGain, 1, 25, 0, 1000, 0.5, 1000, "5");
    curves().bar().run->click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "Слишком долгий расчёт: 1000 серий × 2001 значений K = 2001000 серий по 1000 "
              "опытов, это около 1,7 ч. Допускается не больше 100000 серий (около 5 мин): "
              "уменьшите число серий или значений K.");
    EXPECT_TRUE(curves().bar().run->isEnabled());

    // The largest run allowed starts, saying beforehand how long it will take.
    setCurve(CurveKind::DetectionOverGain, 1, 25, 0, 999, 1, 100, "5");
    curves().bar().run->click();
    EXPECT_TRUE(curves().worker().running());
    EXPECT_TRUE(curves().bar().state->text().startsWith("Расчёт займёт около"))
        << curves().bar().state->text().toStdString();
    curves().bar().stop->click();
    EXPECT_EQ(messages.texts().size(), 1u);
}

// Each curve's own sweep: the swept variable's field is off and the range's labels name it;
// the range first drawn covers the curve of every chosen K from a probability of about 0,999
// down to 0,001, below zero where the noise is; thresholds below zero may be typed.
TEST_F(Analysis, RangeFollowsTheCurveAndItsGains) {
    using detector::analysis::detectionProbability;
    using detector::analysis::falseAlarmProbability;
    struct Case {
        CurveKind kind;
        double gain;
        QString more;
        QString fromLabel;
        bool gainOn;
    };
    const Case cases[] = {{CurveKind::FalseAlarmOverThreshold, 1, "", "H от", true},
                          {CurveKind::FalseAlarmOverThreshold, 10, "", "H от", true},
                          {CurveKind::DetectionOverThreshold, 5, "", "H от", true},
                          {CurveKind::DetectionOverGain, 1, "", "K от", false},
                          {CurveKind::Roc, 1, "5; 10", "H от", true},
                          {CurveKind::Roc, 100, "", "H от", true}};
    Ui::CurvePage& form = curves().form();
    for (const Case& c : cases) {
        form.curveKind->setCurrentIndex(static_cast<int>(c.kind));
        form.curveGain->SetVal(c.gain);
        emit form.curveGain->OnExit();
        form.curveGains->setText(c.more);
        emit form.curveGains->editingFinished();
        const std::string name = form.curveKind->currentText().toStdString() + " K " +
                                 std::to_string(c.gain) + " " + c.more.toStdString();
        EXPECT_EQ(form.curveGain->isEnabled(), c.gainOn) << name;
        EXPECT_EQ(form.curveThreshold->isEnabled(), !c.gainOn) << name;
        EXPECT_EQ(form.curveGains->isEnabled(), c.kind == CurveKind::Roc) << name;
        EXPECT_EQ(form.curveFromLabel->text(), c.fromLabel) << name;
        const double from = form.curveFrom->Val();
        const double to = form.curveTo->Val();
        EXPECT_GE((to - from) / form.curveStep->Val(), 30) << name;
        // Several K share the thresholds, in steps fine enough for the smallest K.
        EXPECT_LE((to - from) / form.curveStep->Val(), c.more.isEmpty() ? 120 : 10000) << name;
        if (c.kind == CurveKind::DetectionOverGain) {
            EXPECT_EQ(from, 0.0);
            EXPECT_NEAR(detectionProbability(to, form.curveThreshold->Val()), 0.5, 0.2) << name;
            continue;
        }
        std::vector<double> gains{c.gain};
        for (const QString& k : c.more.split(u';', Qt::SkipEmptyParts))
            gains.push_back(k.trimmed().toDouble());
        for (const double gain : gains) {
            const auto p = c.kind == CurveKind::DetectionOverThreshold ? detectionProbability
                                                                       : falseAlarmProbability;
            EXPECT_GE(p(gain, from), 0.999) << name << " at K = " << gain;
            EXPECT_LE(p(gain, to), 0.001) << name << " at K = " << gain;
        }
        EXPECT_LT(from, 0.0) << name;
    }
    // At K = 1000 the curve reaches beyond the window's limits of H, and the range ends there.
    form.curveGain->SetVal(1000);
    emit form.curveGain->OnExit();
    EXPECT_EQ(form.curveFrom->Val(), -5000.0);
    EXPECT_EQ(form.curveTo->Val(), 5000.0);

    form.curveKind->setCurrentIndex(static_cast<int>(CurveKind::DetectionOverGain));
    for (TEditFloat* field : {dist().form().distThreshold, form.curveThreshold}) {
        field->selectAll();
        QTest::keyClicks(field, "-4999");
        field->GetModify();
        EXPECT_EQ(field->Val(), -4999.0) << field->objectName().toStdString();
    }
}

// Stopping a run keeps nothing of it; a run started again from the seed gives what an
// uninterrupted one gives; progress comes before the end.
TEST_F(Analysis, StopAndRestartGiveTheSameDistribution) {
    dist().form().distRuns->setValue(200);
    dist().form().distSeed->setText("17");
    dist().bar().run->click();
    ASSERT_TRUE(finished(dist().worker()));
    const QByteArray whole = dist().dataCsv();
    ASSERT_FALSE(whole.isEmpty());

    // A completed run moves the seed on to the session's next; the same seed is typed again.
    EXPECT_NE(dist().form().distSeed->text(), "17");
    dist().form().distSeed->setText("17");
    QSignalSpy progress(&dist().worker(), &RunWorker::progress);
    dist().bar().run->click();
    EXPECT_TRUE(dist().bar().stop->isEnabled());
    EXPECT_FALSE(dist().bar().run->isEnabled());
    dist().bar().stop->click();
    EXPECT_FALSE(dist().worker().running());
    EXPECT_TRUE(dist().bar().run->isEnabled());
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(dist().dataCsv(), whole);              // the stopped run replaced nothing
    EXPECT_EQ(dist().form().distSeed->text(), "17"); // and took no seed of the session

    dist().bar().run->click();
    ASSERT_TRUE(finished(dist().worker()));
    EXPECT_EQ(dist().dataCsv(), whole);
}

// DETECTOR_THREADS set for as long as the guard lives, then unset again.
class ThreadsInEnvironment {
public:
    explicit ThreadsInEnvironment(const char* threads) { qputenv("DETECTOR_THREADS", threads); }
    ~ThreadsInEnvironment() { qunsetenv("DETECTOR_THREADS"); }
    ThreadsInEnvironment(const ThreadsInEnvironment&) = delete;
    ThreadsInEnvironment& operator=(const ThreadsInEnvironment&) = delete;
};

// The distribution's data are the same on any number of threads; «Остановить» in the middle of
// a run on several threads returns within a fraction of a second, every thread joined.
TEST_F(Analysis, ThreadsGiveTheSameDistributionAndStopAtOnce) {
    dist().form().distRuns->setValue(7);
    std::optional<QByteArray> first;
    for (const char* threads : {"1", "2", "3", "7"}) {
        const ThreadsInEnvironment environment(threads);
        dist().form().distSeed->setText("9");
        dist().bar().run->click();
        ASSERT_TRUE(finished(dist().worker()));
        const QByteArray data = dist().dataCsv();
        ASSERT_FALSE(data.isEmpty());
        if (!first)
            first = data;
        EXPECT_EQ(data, *first) << threads << " threads";
    }
    const ThreadsInEnvironment environment("3");
    dist().form().distRuns->setValue(1000);
    QSignalSpy progress(&dist().worker(), &RunWorker::progress);
    dist().bar().run->click();
    QElapsedTimer started;
    started.start();
    while ((progress.isEmpty() || progress.last().at(0).toLongLong() < 3) &&
           started.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(dist().worker().running()); // still in the middle of its 2000 runs
    QElapsedTimer stopping;
    stopping.start();
    dist().bar().stop->click();
    // Well under the seconds the rest of the run would take, even on a loaded machine.
    EXPECT_LT(stopping.elapsed(), 2000);
    EXPECT_FALSE(dist().worker().running());
    EXPECT_EQ(dist().dataCsv(), *first); // the stopped run replaced nothing
}

// The last progress before the end is the job's last count, even when the job ends while a
// progress report is being shown: the report's receiver lets the job run to its end first.
TEST(RunWorkerProgress, LastReportIsTheEnd) {
    RunWorker worker;
    std::atomic<bool> go{false};
    std::atomic<bool> returned{false};
    std::vector<long> reports;
    std::optional<bool> complete;
    QObject::connect(&worker, &RunWorker::progress, [&](long done, long) {
        reports.push_back(done);
        if (done == 1 && !go) {
            go = true;
            while (!returned)
                std::this_thread::yield();
            // The worker marks the end just after the job returns.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QObject::connect(&worker, &RunWorker::finished, [&](bool c) { complete = c; });
    worker.start(2, [&](const detector::analysis::RunCallback& onRun) {
        onRun(1);
        while (!go)
            std::this_thread::yield();
        onRun(2);
        returned = true;
        return true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!complete && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(complete, true);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 2);
}

// A page whose run takes 20 ms a step: the estimate, the time left and the stop, watched.
class SlowPage : public ChartPage {
public:
    explicit SlowPage(long steps) : steps(steps) {
        addChartAndBar(new QVBoxLayout(this), "Запустить", Running::OnWorker);
        shown("Прежний");
    }
    QByteArray dataCsv() const override { return {}; }
    long steps;

protected:
    void run() override {
        startRun(steps, [steps = steps](const detector::analysis::RunCallback& onRun) {
            for (long i = 1; i <= steps; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!onRun(i))
                    return false;
            }
            return true;
        });
    }
    void runFinished(bool complete) override {
        if (complete)
            shown("Новый");
    }

private:
    void shown(const QString& title) {
        auto chart = std::make_unique<QChart>();
        chart->setTitle(title);
        showChart(std::move(chart));
    }
};

// A run of about 20 s tells the time left beside the bar (where assistive technology reads it)
// once its speed is known; a stop says «Остановлено» and marks the chart left, until a complete
// run; the next long run is announced before it starts.
TEST(ChartPageRun, LongRunTellsTheTimeAndAStopMarksTheChart) {
    SlowPage page(1000);
    page.resize(900, 600);
    page.show();
    const auto waitFor = [&](const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    const QLabel& state = *page.bar().state;
    page.bar().run->click();
    ASSERT_TRUE(waitFor([&] { return state.text().startsWith("Осталось около "); }))
        << state.text().toStdString();
    EXPECT_TRUE(page.bar().progress->format().contains("осталось"));
    EXPECT_EQ(page.bar().progress->accessibleDescription(), state.text());
    EXPECT_FALSE(page.chartOutdated());

    page.bar().stop->click();
    EXPECT_EQ(state.text(), "Остановлено");
    EXPECT_EQ(page.bar().progress->format(), "Остановлено");
    EXPECT_TRUE(page.chartOutdated());
    EXPECT_TRUE(page.chartView()->chart()->title().startsWith("Прежний"));
    EXPECT_TRUE(page.chartView()->chart()->title().contains("Расчёт остановлен"));

    page.bar().run->click();
    EXPECT_TRUE(state.text().startsWith("Расчёт займёт около ")) << state.text().toStdString();
    EXPECT_TRUE(page.bar().progress->format().startsWith("≈ "));
    page.bar().stop->click();

    page.steps = 3;
    page.bar().run->click();
    ASSERT_TRUE(waitFor([&] { return !page.worker().running(); }));
    EXPECT_EQ(state.text(), "");
    EXPECT_FALSE(page.chartOutdated());
    EXPECT_EQ(page.chartView()->chart()->title(), "Новый");
}

// Closing the window while a run goes stops it; destroying a window in mid-run joins cleanly.
TEST_F(Analysis, ClosingStopsTheRun) {
    dist().form().distRuns->setValue(1000);
    dist().bar().run->click();
    window->close();
    EXPECT_FALSE(dist().worker().running());
    dist().bar().run->click();
    ASSERT_TRUE(dist().worker().running());
    // Nothing to compare after this: a worker that outlived its window would show as a crash,
    // a hang or a sanitizer's report.
    window.reset();
}

// Moving H counts again from the kept outputs: the legend's probabilities follow at once and
// equal the series tool's rows at that threshold.
TEST_F(Analysis, MovingTheThresholdRecountsFromTheKeptOutputs) {
    Ui::DistributionPage& form = dist().form();
    form.distGain->SetVal(2);
    form.distRuns->setValue(3);
    form.distSeed->setText("9");
    dist().bar().run->click();
    ASSERT_TRUE(finished(dist().worker()));
    const QByteArray roc =
        tool({"--seed", "9", "--runs", "3", "--gain", "2", "--threshold", "30:60:30", "roc"});
    const QList<QByteArray> lines = roc.split('\n');
    for (const auto& [threshold, line] : {std::pair{30.0, lines[1]}, std::pair{60.0, lines[2]}}) {
        form.distThreshold->SetVal(threshold);
        emit form.distThreshold->OnExit();
        const QList<QByteArray> cells = line.trimmed().split(';');
        EXPECT_EQ(dist().distribution()->falseAlarms().count, cells[3].toLongLong());
        EXPECT_EQ(dist().distribution()->detections().count, cells[8].toLongLong());
        EXPECT_EQ(dist().distribution()->threshold(), threshold);
    }
}

// Every chart's title says, under what it shows, the values it was drawn with: the K or H held,
// how many runs of 1000 trials, the seed; a new H of the distributions rewrites it, and the
// oscillogram counts its trials from the seed.
TEST_F(Analysis, TitlesSayWhatTheChartsHeld) {
    const auto titleOf = [](ChartPage& page) { return page.chartView()->chart()->title(); };
    dist().form().distRuns->setValue(3);
    dist().form().distSeed->setText("21");
    dist().bar().run->click();
    ASSERT_TRUE(finished(dist().worker()));
    EXPECT_EQ(titleOf(dist()), "Последний выход фильтра в 3000 опытах без сигнала и 3000 с "
                               "сигналом, K = 1<br>H = 25 мВ, серий по 1000 опытов: 3, начальное "
                               "значение 21");
    dist().form().distThreshold->SetVal(40);
    emit dist().form().distThreshold->OnExit();
    EXPECT_TRUE(titleOf(dist()).endsWith("<br>H = 40 мВ, серий по 1000 опытов: 3, начальное "
                                         "значение 21"));

    setCurve(CurveKind::DetectionOverGain, 1, 30, 0, 4, 2, 2, "5");
    curves().bar().run->click();
    ASSERT_TRUE(finished(curves().worker()));
    EXPECT_TRUE(titleOf(curves()).endsWith("<br>H = 30 мВ, серий по 1000 опытов: 2, начальное "
                                           "значение 5"))
        << titleOf(curves()).toStdString();

    osc().form().oscSeed->setText("9");
    osc().bar().run->click();
    EXPECT_TRUE(titleOf(osc()).endsWith("<br>K = 1, H = 25 мВ, опыт 1 от начального значения 9"))
        << titleOf(osc()).toStdString();
    osc().bar().run->click();
    EXPECT_TRUE(titleOf(osc()).endsWith("опыт 2 от начального значения 9"));
}

// What a student reads off the distributions at K = 1 and H = 25: every legend line whole (the
// probabilities with their intervals and theory are the longest), round numbers on the density
// axis, and the thin tail of the noise beyond H shaded in a colour of its own that shows.
TEST_F(Analysis, DistributionChartReadsWhole) {
    dist().form().distRuns->setValue(100);
    dist().form().distSeed->setText("21");
    dist().bar().run->click();
    ASSERT_TRUE(finished(dist().worker()));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage shown = dist().picture();

    QStringList drawn;
    for (QGraphicsItem* item : dist().chartView()->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            drawn << text->toPlainText();
    const auto markers = dist().chartView()->chart()->legend()->markers();
    ASSERT_FALSE(markers.isEmpty());
    for (const QLegendMarker* marker : markers) {
        if (!marker->label().isEmpty()) {
            EXPECT_TRUE(drawn.contains(marker->label())) << marker->label().toStdString();
        }
    }

    auto* y = qobject_cast<QCategoryAxis*>(dist().chartView()->chart()->axes(Qt::Vertical)[0]);
    ASSERT_NE(y, nullptr);
    ASSERT_GE(y->count(), 3);
    const double step =
        y->endValue(y->categoriesLabels()[1]) - y->endValue(y->categoriesLabels()[0]);
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
        << "density ticks every " << step;

    // Orange, of the shading and its outline, over white or a grid line; no other series has it.
    int shaded = 0;
    for (int row = 0; row < shown.height(); ++row)
        for (int column = 0; column < shown.width(); ++column) {
            const QColor c = shown.pixelColor(column, row);
            shaded += c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 100;
        }
    EXPECT_GT(shaded, 100);

    // Beyond every noise output nothing is shaded: no outline anywhere left of the threshold.
    dist().form().distThreshold->SetVal(1000);
    emit dist().form().distThreshold->OnExit();
    const auto* beyond = qobject_cast<QAreaSeries*>(dist().chartView()->chart()->series()[4]);
    ASSERT_NE(beyond, nullptr);
    ASSERT_TRUE(beyond->name().startsWith("Pлт = 0 "));
    ASSERT_FALSE(beyond->upperSeries()->points().isEmpty());
    for (const QPointF& p : beyond->upperSeries()->points())
        EXPECT_EQ(p, QPointF(1000.0, 0.0));
    // That threshold lies right of the chart: a marker at the edge carries its value.
    const auto* x =
        qobject_cast<QCategoryAxis*>(dist().chartView()->chart()->axes(Qt::Horizontal)[0]);
    const auto* edge = qobject_cast<QScatterSeries*>(dist().chartView()->chart()->series()[7]);
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->count(), 1);
    EXPECT_EQ(edge->at(0).x(), x->max());
    EXPECT_EQ(edge->pointLabelsFormat(), "H = 1000 мВ▶");
    dist().form().distThreshold->SetVal(0);
    emit dist().form().distThreshold->OnExit();
    EXPECT_EQ(edge->count(), 0);
}

// The saves propose names that say what the page shows and with which parameters, so that the
// next run's save does not propose the last one's name; the saved data are the run's sheet.
TEST_F(Analysis, ProposedNamesSayWhatWasSaved) {
    QTemporaryDir dir;
    struct Case {
        CurveKind kind;
        double gain, threshold;
        const char* moreGains;
        QString name;
    };
    const Case cases[] = {
        {CurveKind::FalseAlarmOverThreshold, 1, 25, "", "Pлт от H, K=1, серий 2"},
        {CurveKind::DetectionOverThreshold, 2.5, 25, "", "Pпо от H, K=2,5, серий 2"},
        {CurveKind::DetectionOverGain, 1, 12.5, "", "Pпо от K, H=12,5, серий 2"},
        {CurveKind::Roc, 1, 25, "0,5; 3", "ROC, K=1; 0,5; 3, серий 2"},
    };
    for (const Case& c : cases) {
        setCurve(c.kind, c.gain, c.threshold, 0, 4, 1, 2, "1");
        curves().form().curveGains->setText(c.moreGains);
        curves().bar().run->click();
        ASSERT_TRUE(finished(curves().worker()));
        m_answer = dir.filePath("curve.csv");
        curves().saveData();
        EXPECT_EQ(m_settings->proposedName, c.name + ".csv");
        EXPECT_EQ(readAll(*m_answer), curves().dataCsv());
        curves().savePicture();
        EXPECT_EQ(m_settings->proposedName, c.name + ".png");
    }
    dist().form().distGain->SetVal(0.75);
    dist().form().distRuns->setValue(3);
    dist().bar().run->click();
    ASSERT_TRUE(finished(dist().worker()));
    m_answer = dir.filePath("dist.csv");
    dist().saveData();
    EXPECT_EQ(m_settings->proposedName, "Распределение, K=0,75, серий 3.csv");
    EXPECT_TRUE(readAll(*m_answer).startsWith("\xEF\xBB\xBFОпыты;"));
}

// The fields of K and H have the bench's limits; the range's follow the curve's setting.
TEST_F(Analysis, FieldsHoldTheBenchsLimits) {
    for (TEditFloat* gain :
         {dist().form().distGain, curves().form().curveGain, osc().form().oscGain})
        EXPECT_EQ(gain->Max(), detector::kMaxGain) << gain->objectName().toStdString();
    for (TEditFloat* threshold :
         {dist().form().distThreshold, curves().form().curveThreshold, osc().form().oscThreshold})
        EXPECT_EQ(threshold->Max(), detector::kMaxThreshold)
            << threshold->objectName().toStdString();
    const std::pair<CurveKind, double> kinds[] = {
        {CurveKind::DetectionOverGain, detector::kMaxGain},
        {CurveKind::Roc, detector::kMaxThreshold},
    };
    Ui::CurvePage& form = curves().form();
    for (const auto& [kind, limit] : kinds) {
        form.curveKind->setCurrentIndex(static_cast<int>(kind));
        for (TEditFloat* field : {form.curveFrom, form.curveTo, form.curveStep})
            EXPECT_EQ(field->Max(), limit) << field->objectName().toStdString();
    }
}

// Pictures and data go to the chosen files, SVG or PNG by the extension; a failed write is
// reported with the file's name.
// A screen reader names each input field of the window by the label in front of it in its row,
// as that label reads at the moment (the range's labels follow the kind of curve): the field is
// labelled by it, and a line edit or spin box takes its text for a name. (A combo box's name
// under X11 is its chosen item, as Qt gives it there; the label comes with the relation.) A field
// with no label in front of it says what it is for in its description.
TEST_F(Analysis, EveryInputFieldIsNamedByItsLabel) {
    const auto labelInFront = [](const QWidget& field) -> QLabel* {
        for (const QLayout* layout : field.parentWidget()->findChildren<QLayout*>()) {
            const int at = layout->indexOf(&field);
            if (at >= 0)
                return at > 0 ? qobject_cast<QLabel*>(layout->itemAt(at - 1)->widget()) : nullptr;
        }
        return nullptr;
    };
    // The line edits inside spin boxes and combo boxes are parts of those, not fields.
    const auto isInput = [](const QWidget* w) {
        const QWidget* parent = w->parentWidget();
        return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
               (qobject_cast<const QLineEdit*>(w) &&
                !qobject_cast<const QAbstractSpinBox*>(parent) &&
                !qobject_cast<const QComboBox*>(parent));
    };
    QComboBox& kinds = *curves().form().curveKind;
    std::set<QString> labelled;
    for (int kind = 0; kind < kinds.count(); ++kind) {
        kinds.setCurrentIndex(kind);
        for (QWidget* field : window->findChildren<QWidget*>()) {
            if (!isInput(field))
                continue;
            const std::string where =
                field->objectName().toStdString() + ", curve " + std::to_string(kind);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            ASSERT_NE(accessible, nullptr) << where;
            QLabel* label = labelInFront(*field);
            if (!label) {
                EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << where;
                continue;
            }
            labelled.insert(label->text());
            const auto relations = accessible->relations(QAccessible::Label);
            EXPECT_EQ(relations.size(), 1) << where;
            if (!relations.empty()) {
                EXPECT_EQ(relations.front().first->object(), label) << where;
            }
            if (!qobject_cast<QComboBox*>(field)) {
                EXPECT_EQ(accessible->text(QAccessible::Name), label->text()) << where;
            }
        }
    }
    // Every field of the three pages and «Мои измерения» was seen, the range in both readings.
    for (const char* label :
         {"K", "H, мВ", "H от", "K от", "H до", "K до", "шаг H", "шаг K", "Серий",
          "Серий по 1000 опытов", "Начальное значение", "Ещё K (через «;»)", "Кривая", "Рисунок"})
        EXPECT_EQ(labelled.count(QString::fromUtf8(label)), 1u) << label;
}

TEST_F(Analysis, SavesPicturesAndData) {
    QTemporaryDir dir;
    window->open();
    m_answer = dir.filePath("trial.svg");
    osc().savePicture();
    EXPECT_TRUE(readAll(*m_answer).startsWith("<?xml"));
    m_answer = dir.filePath("trial.png");
    osc().savePicture();
    EXPECT_TRUE(readAll(*m_answer).startsWith("\x89PNG"));
    EXPECT_EQ(m_settings->proposedName, "Осциллограмма, K=1, H=25.png");
    EXPECT_EQ(QImage(*m_answer).size(), osc().chartView()->size());
    // For print the picture is drawn 16 cm across at 150 and at 300 dpi, its height in step.
    for (const auto& [choice, width] : {std::pair{1, 945}, std::pair{2, 1890}}) {
        osc().bar().pictureSize->setCurrentIndex(choice);
        osc().savePicture();
        const QImage saved(*m_answer);
        EXPECT_EQ(saved.width(), width);
        EXPECT_NEAR(saved.height(),
                    width * osc().chartView()->height() / double(osc().chartView()->width()), 1.0);
        EXPECT_NEAR(saved.dotsPerMeterX() * 0.16, width, 1.0);
    }
    m_answer = dir.filePath("trial.csv");
    osc().saveData();
    EXPECT_EQ(m_settings->proposedName, "Осциллограмма, K=1, H=25.csv");
    const QList<QByteArray> rows = readAll(*m_answer).split('\n');
    EXPECT_EQ(rows[0], "\xEF\xBB\xBFОтсчёт;Вход, мВ;Выход, мВ;Импульс;H, мВ\r");
    EXPECT_EQ(rows.size(), 102);
    m_answer = dir.filePath("missing/trial.csv");
    platform::MessageRecorder messages;
    osc().bar().saveData->click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].contains("missing/trial.csv"));
}

// The menu item opens one window, after the journal's, with its four tabs, and leaves the main
// model alone.
TEST(AnalysisMenu, OpensOneWindowAfterTheJournal) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    {
        TForm1 main(5u);
        const auto actions = main.form().N20->actions();
        ASSERT_EQ(actions.size(), 4); // the journal check and the report come after it
        EXPECT_EQ(actions[1]->text(), "&Анализ обнаружителя…");
        actions[1]->trigger();
        AnalysisWindow& analysis = main.analysis();
        EXPECT_TRUE(analysis.isVisible());
        const QTabWidget* tabs = analysis.form().tabs;
        ASSERT_EQ(tabs->count(), 4);
        EXPECT_EQ(tabs->tabText(0), "Распределение");
        EXPECT_EQ(tabs->tabText(1), "Характеристики");
        EXPECT_EQ(tabs->tabText(2), "Осциллограмма");
        EXPECT_EQ(tabs->tabText(3), "Мои измерения");
        EXPECT_EQ(tabs->currentIndex(), 0);
        actions[1]->trigger();
        EXPECT_EQ(&main.analysis(), &analysis);
        detector::DetectorModel fresh(5u);
        EXPECT_EQ(main.model().noise().state(), fresh.noise().state());
    }
    // The window measures on the main window's path, the one DETECTOR_MODEL_PATH chose.
    for (const detector::MeasurePath path :
         {detector::MeasurePath::Reference, detector::MeasurePath::Portable}) {
        TForm1 main(5u, path);
        EXPECT_EQ(main.analysis().measurePath(), path);
    }
}

// The tool's CSV of a journal row's series command, and the sum of every count in it.
std::int64_t replayedTotal(const QString& command) {
    QStringList words = command.split(u' ');
    EXPECT_EQ(words.takeFirst(), "detector-measure");
    EXPECT_EQ(words.takeFirst(), "series");
    QProcess process;
    process.start(QStringLiteral(DETECTOR_MEASURE), QStringList{"series", "--csv"} + words);
    EXPECT_TRUE(process.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_GT(lines.size(), 1) << command.toStdString();
    const QStringList keys = lines.value(0).split(u',');
    std::int64_t total = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(u',');
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i] == "count" || keys[i] == "false_alarms" || keys[i] == "detections")
                total += cells.value(i).toLongLong();
    }
    return total;
}

// The window opened from the menu takes the main window's K and H each time, its runs take
// their seeds from the session's by their number, and each completed run leaves journal rows
// whose commands the tool replays to the same totals; a stopped run leaves nothing.
TEST(AnalysisSession, RunsJoinTheSessionsJournal) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    TForm1 main(4294967294u);
    Ui::TForm1& ui = main.form();
    ui.EditFloat1->SetVal(2.5);
    ui.EditFloat2->SetVal(40);
    ui.N22->trigger();
    AnalysisWindow& analysis = main.analysis();
    Ui::DistributionPage& dist = analysis.distributionPage().form();
    Ui::CurvePage& curves = analysis.curvePage().form();
    EXPECT_EQ(dist.distGain->Val(), 2.5);
    EXPECT_EQ(dist.distThreshold->Val(), 40);
    EXPECT_EQ(curves.curveGain->Val(), 2.5);
    EXPECT_EQ(curves.curveThreshold->Val(), 40);
    EXPECT_EQ(analysis.oscillogramPage().form().oscGain->Val(), 2.5);
    // The range of H follows K as when K is typed.
    const charts::CurveRange range =
        charts::defaultRange(CurveKind::FalseAlarmOverThreshold, {2.5}, 40, 0.01);
    EXPECT_EQ(curves.curveFrom->Val(), range.from);
    EXPECT_EQ(curves.curveTo->Val(), range.to);
    // Run 1 of the session: its seed wraps past the largest.
    EXPECT_EQ(dist.distSeed->text(), "4294967295");
    EXPECT_EQ(curves.curveSeed->text(), "4294967295");

    // A stopped run adds nothing and keeps the seed.
    dist.distRuns->setValue(1000);
    analysis.distributionPage().bar().run->click();
    analysis.distributionPage().bar().stop->click();
    JournalModel& journal = main.journal().journal();
    EXPECT_EQ(journal.rowCount(), 0);

    dist.distRuns->setValue(2);
    analysis.distributionPage().bar().run->click();
    ASSERT_TRUE(runFinished(analysis.distributionPage().worker()));
    EXPECT_EQ(curves.curveSeed->text(), "0");

    curves.curveKind->setCurrentIndex(static_cast<int>(CurveKind::Roc));
    curves.curveFrom->SetVal(0);
    curves.curveTo->SetVal(100);
    curves.curveStep->SetVal(12.5);
    curves.curveRuns->setValue(2);
    curves.curveGains->setText("4");
    analysis.curvePage().bar().run->click();
    ASSERT_TRUE(runFinished(analysis.curvePage().worker()));
    EXPECT_EQ(dist.distSeed->text(), "1");

    // The student changes K in the main window; the window, opened again, takes it.
    ui.EditFloat1->SetVal(1);
    ui.N22->trigger();
    EXPECT_EQ(curves.curveGain->Val(), 1);
    curves.curveKind->setCurrentIndex(static_cast<int>(CurveKind::DetectionOverGain));
    curves.curveFrom->SetVal(0);
    curves.curveTo->SetVal(3);
    curves.curveStep->SetVal(1.5);
    analysis.curvePage().bar().run->click();
    ASSERT_TRUE(runFinished(analysis.curvePage().worker()));

    struct Row {
        QString setup, gain, threshold, seed, command;
    };
    const Row rows[] = {
        {"Распределение", "2,5", "40", "4294967295",
         "detector-measure series --seed 4294967295 --runs 2 --gain 2.5 --threshold 40:40:1 roc"},
        {"Серия: ROC", "2,5", "", "0",
         "detector-measure series --seed 0 --runs 2 --gain 2.5 --threshold 0:100:12.5 roc"},
        {"Серия: ROC", "4", "", "0",
         "detector-measure series --seed 0 --runs 2 --gain 4 --threshold 0:100:12.5 roc"},
        {"Серия: Pпо(K)", "", "40", "1",
         "detector-measure series --seed 1 --runs 2 --gain 0:3:1.5 --threshold 40 detection"},
    };
    ASSERT_EQ(journal.rowCount(), 4);
    QStringList commands;
    for (int r = 0; r < 4; ++r) {
        const auto cell = [&](int column) { return journal.index(r, column).data().toString(); };
        EXPECT_EQ(cell(JournalModel::Setup), rows[r].setup);
        EXPECT_EQ(cell(JournalModel::Gain), rows[r].gain) << r;
        EXPECT_EQ(cell(JournalModel::Threshold), rows[r].threshold) << r;
        EXPECT_EQ(cell(JournalModel::Seed), rows[r].seed) << r;
        EXPECT_EQ(cell(JournalModel::Command), rows[r].command) << r;
        EXPECT_EQ(cell(JournalModel::SeriesTotal).toLongLong(), replayedTotal(rows[r].command))
            << rows[r].command.toStdString();
        commands << rows[r].command;
    }
    // The session's commands: no bench measurement yet, so the series lines alone.
    EXPECT_EQ(journal.replayCommand(), commands.join(u'\n'));
    // The report's figures: the chart of every completed run as it was drawn, captioned by its
    // title, with the runs it draws and their commands; the characteristic's two K in one.
    const std::vector<ReportFigure>& figures = analysis.reportFigures();
    ASSERT_EQ(figures.size(), 3u);
    const struct {
        const char* caption;
        QStringList commands;
    } expected[] = {
        {"Последний выход фильтра", {rows[0].command}},
        {"Характеристика обнаружения; K = 2,5; 4", {rows[1].command, rows[2].command}},
        {"Вероятность правильного обнаружения в зависимости от K", {rows[3].command}},
    };
    for (std::size_t i = 0; i < figures.size(); ++i) {
        EXPECT_TRUE(figures[i].caption.startsWith(expected[i].caption))
            << figures[i].caption.toStdString();
        EXPECT_EQ(figures[i].commands, expected[i].commands);
        EXPECT_EQ(figures[i].runs.size(), static_cast<std::size_t>(expected[i].commands.size()));
    }
    ui.N9->trigger();
    EXPECT_EQ(journal.replayCommand(),
              "detector-measure --seed 4294967294 variance@1@40\n" + commands.join(u'\n'));
}

// Tab goes through each window in its reading order: from the tabs (or the top) left to right
// along each row, the rows from the top down, the chart before the buttons below it.
TEST(WindowKeys, TabFollowsTheReadingOrder) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    TForm1 main(5u);
    const auto readingOrder = [](QWidget& window, QWidget* first) {
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::TabFocusReason);
        QWidget* previous = first;
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == first)
                return;
            const QRect a(previous->mapTo(&window, QPoint()), previous->size());
            const QRect b(now->mapTo(&window, QPoint()), now->size());
            const bool sameRow = std::abs(a.center().y() - b.center().y()) < 12;
            EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() >= a.bottom() - 12)
                << window.windowTitle().toStdString() << ": "
                << previous->objectName().toStdString() << " then "
                << now->objectName().toStdString();
            previous = now;
        }
        ADD_FAILURE() << "the focus never came back to its start";
    };
    AnalysisWindow& analysis = main.analysis();
    analysis.resize(1000, 680);
    for (int tab = 0; tab < 3; ++tab) {
        analysis.form().tabs->setCurrentIndex(tab);
        readingOrder(analysis, analysis.form().tabs->tabBar());
    }
    analysis.close();
    // The journal reads from «Открыть…» at its top, then the fields of who made the session
    // above the table.
    readingOrder(main.journal(), main.journal().form().openButton);
}

// Esc and Ctrl+W close the journal and the analysis window from the field that has the focus.
TEST(WindowKeys, EscapeAndCtrlWCloseTheJournalAndTheAnalysisWindow) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    TForm1 main(5u);
    const QKeyCombination keys[] = {QKeyCombination(Qt::Key_Escape),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_W)};
    for (QWidget* window :
         {static_cast<QWidget*>(&main.journal()), static_cast<QWidget*>(&main.analysis())})
        for (const QKeyCombination key : keys) {
            window->show();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QWidget* focused = window->focusWidget() ? window->focusWidget() : window;
            QTest::keyClick(focused, key.key(), key.keyboardModifiers());
            EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString() << " "
                                              << QKeySequence(key).toString().toStdString();
        }
}

} // namespace

// «Мои измерения» follows the journal: a sentence saying what to measure while it has nothing for
// the figure, the points with their intervals and the values held in the title once it has, and
// the sentence again when the journal is cleared.
TEST(MeasuredPage, FollowsTheJournal) {
    TForm1 main(7u);
    MeasuredPage& page = main.analysis().measuredPage();
    JournalModel& journal = main.journal().journal();
    const auto title = [&] { return page.chartView()->chart()->title(); };
    const auto scatterPoints = [&] {
        qsizetype n = 0;
        for (QAbstractSeries* s : page.chartView()->chart()->series())
            if (auto* scatter = qobject_cast<QScatterSeries*>(s))
                n += scatter->count();
        return n;
    };

    page.setKind(charts::MeasuredKind::FalseAlarm);
    EXPECT_EQ(title(), charts::whatToMeasure(charts::MeasuredKind::FalseAlarm));
    EXPECT_TRUE(page.dataCsv().isEmpty());
    {
        // With nothing to save, «Сохранить данные…» says what to measure and asks for no file.
        platform::MessageRecorder messages;
        page.saveData();
        EXPECT_EQ(messages.texts(),
                  std::vector<QString>{charts::whatToMeasure(charts::MeasuredKind::FalseAlarm)});
    }

    journal.add({detector::Setup::FalseAlarm, 1.0, 10.0, {0.0, 1000, 3}});
    journal.add({detector::Setup::FalseAlarm, 2.0, 10.0, {0.0, 1000, 160}});
    journal.add({detector::Setup::FalseAlarm, 1.0, 5.0, {0.0, 1000, 45}});
    journal.add({detector::Setup::Variance, 1.0, 0.0, {100.5, 1, 0}});
    EXPECT_EQ(title(), "Вероятность ложной тревоги в зависимости от порога<br>K = 1; K = 2; "
                       "по 1000 опытов; начальное значение 7");
    EXPECT_EQ(scatterPoints(), 3);
    // A row for each point, set by set in the order of K, each in the order of H.
    const QList<QByteArray> csv = page.dataCsv().split('\n');
    ASSERT_EQ(csv.size(), 5);
    // The journal's sheet: the byte-order mark first, so that a spreadsheet reads it as UTF-8.
    EXPECT_EQ(csv[0], "\xEF\xBB\xBFK;H, мВ;Оценка P;P от (95 %);P до (95 %);P по теории\r");
    EXPECT_TRUE(csv[1].startsWith("1;5;0,045;")) << csv[1].toStdString();
    EXPECT_TRUE(csv[2].startsWith("1;10;0,003;")) << csv[2].toStdString();
    EXPECT_TRUE(csv[3].startsWith("2;10;0,16;")) << csv[3].toStdString();

    page.setKind(charts::MeasuredKind::Variance);
    EXPECT_TRUE(title().startsWith("Показание регистратора в зависимости от K<br>измерений: 1,"));
    EXPECT_EQ(scatterPoints(), 1);
    page.form().measuredLog->setChecked(true);
    EXPECT_EQ(scatterPoints(), 1);

    journal.clear();
    EXPECT_EQ(title(), charts::whatToMeasure(charts::MeasuredKind::Variance));
}

// «Pпо от q» draws the detections at the Neyman–Pearson thresholds of task 3's Pлт of the
// session's variant (variant 7: 0,1), as typed into the bench, over q = 10/K; other detections
// stay off it, and without a variant it says what to do.
TEST(MeasuredPage, DetectionsAtTaskThreesThresholdsLieOverQ) {
    TForm1 main(7u);
    MeasuredPage& page = main.analysis().measuredPage();
    JournalModel& journal = main.journal().journal();
    const auto title = [&] { return page.chartView()->chart()->title(); };
    page.setKind(charts::MeasuredKind::DetectionOverSignalToNoise);
    const double p = detector::analysis::findVariant(7)->detectionFalseAlarm;
    journal.add({detector::Setup::Detection,
                 2.0,
                 detector::analysis::neymanPearsonThreshold(2, p),
                 {0.0, 1000, 700}});
    journal.add({detector::Setup::Detection,
                 8.0,
                 detector::analysis::neymanPearsonThreshold(8, p),
                 {0.0, 1000, 240}});
    journal.add({detector::Setup::Detection, 4.0, 40.0, {0.0, 1000, 600}});
    EXPECT_EQ(title(), charts::whatToMeasure(charts::MeasuredKind::DetectionOverSignalToNoise));

    journal.setVariant(7);
    EXPECT_EQ(title(), "Вероятность правильного обнаружения в зависимости от q при заданной "
                       "Pлт<br>Pлт = 0,1; по 1000 опытов; начальное значение 7");
    const QList<QByteArray> csv = page.dataCsv().split('\n');
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[0], "\xEF\xBB\xBFPлт;K;H, мВ;q = 10/K;Оценка P;P от (95 %);P до (95 %);"
                      "P по теории\r");
    EXPECT_TRUE(csv[1].startsWith("0,1;8;103;1,25;0,24;")) << csv[1].toStdString();
    EXPECT_TRUE(csv[2].startsWith("0,1;2;25,6;5;0,7;")) << csv[2].toStdString();
}
