#include "Unit1.h"
#include "analysis_charts.h"
#include "analysis_window.h"
#include "chart_data.h"
#include "message_box.h"
#include "qt_printers.h"
#include "save_dialog.h"
#include "screen.h"
#include "seam.h"
#include "theory.h"

#include <QAreaSeries>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QProcess>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using charts::CurveKind;

// ---- what turns data into the charts ----

TEST(ChartData, HistogramBinsEveryValueOnceAndItsAreaIsTheShareInRange) {
    const std::vector<double> values{0.0, 0.1, 0.99, 1.0, 1.5, 2.0, 2.0, -0.1, NAN, 2.1};
    const chartdata::Histogram h = chartdata::histogram(values, 0.0, 2.0, 4);
    // Bins [0, .5) [.5, 1) [1, 1.5) [1.5, 2]: the top edge falls into the last bin.
    EXPECT_EQ(h.counts, (std::vector<std::int64_t>{2, 1, 1, 3}));
    double area = 0.0;
    for (const double d : h.density)
        area += d * h.width;
    EXPECT_NEAR(area, 7.0 / values.size(), 1e-12);
    const QList<QPointF> outline = chartdata::histogramOutline(h);
    EXPECT_EQ(outline.front(), QPointF(0.0, 0.0));
    EXPECT_EQ(outline.back(), QPointF(2.0, 0.0));
    EXPECT_EQ(outline.size(), 2 + 2 * 4);
    // Right of 1.2: from zero at 1.2, the rest of the third bin and the fourth.
    const QList<QPointF> beyond = chartdata::histogramOutlineFrom(h, 1.2);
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
    for (const Case& c : {Case{{0.0, 0.3, 0.0042, 1.0}, 0.001}, Case{{0.0, 0.0}, 0.1},
                          Case{{1.0, 1.0}, 0.1}, Case{{1e-9, 0.5}, 1e-6}, Case{{0.05}, 0.01}})
        EXPECT_DOUBLE_EQ(chartdata::logAxisMinimum(c.values), c.minimum);
    EXPECT_EQ(chartdata::onLogAxis(0.0, 0.001), 0.001);
    EXPECT_EQ(chartdata::onLogAxis(0.5, 0.001), 0.5);
    EXPECT_EQ(chartdata::thinnedIndices(5, 10), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(chartdata::thinnedIndices(10001, 3), (std::vector<std::size_t>{0, 5000, 10000}));
}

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
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(band->upperSeries()->at(i).y(),
                             std::max(rows->counts[i].high, minimum));
            EXPECT_DOUBLE_EQ(band->lowerSeries()->at(i).y(),
                             std::max(rows->counts[i].low, minimum));
        }
        EXPECT_EQ(series[2]->name(), "Теория");
        EXPECT_EQ(qobject_cast<QLineSeries*>(series[2])->pen().color(), charts::theoryColour());
        for (QAbstractSeries* s : series)
            EXPECT_EQ(s->attachedAxes().size(), 2) << s->name().toStdString();
        const auto vertical = chart->axes(Qt::Vertical);
        ASSERT_EQ(vertical.size(), 1);
        if (log) {
            const auto* axis = qobject_cast<QLogValueAxis*>(vertical[0]);
            ASSERT_NE(axis, nullptr);
            EXPECT_GT(axis->min(), 0.0);
            EXPECT_EQ(axis->labelFormat(), "%.3g");
        } else {
            EXPECT_NE(qobject_cast<QValueAxis*>(vertical[0]), nullptr);
        }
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
        const auto* axis = qobject_cast<QLogValueAxis*>(chart->axes(Qt::Vertical)[0]);
        if (!log) {
            EXPECT_EQ(points->count(), static_cast<int>(rows->counts.size()));
            continue;
        }
        ASSERT_NE(axis, nullptr);
        ASSERT_EQ(points->count(), static_cast<int>(measured.size()));
        for (int i = 0; i < points->count(); ++i)
            EXPECT_DOUBLE_EQ(points->at(i).y(), measured[static_cast<std::size_t>(i)]);
        const auto* theory = qobject_cast<QLineSeries*>(chart->series()[2]);
        ASSERT_GT(theory->count(), 1);
        for (const QPointF& p : theory->points())
            EXPECT_GE(p.y(), axis->min());
        // The curve ends on the axis where the theory crosses it, before the range's end.
        EXPECT_DOUBLE_EQ(theory->points().back().y(), axis->min());
        EXPECT_LT(theory->points().back().x(), 80.0);
    }
}

TEST(ChartData, CutAtFloorEndsACurveWhereItCrossesTheMinimum) {
    const QList<QPointF> falling{{0, 0.5}, {1, 0.1}, {2, 0.0}, {3, 0.0}};
    EXPECT_EQ(chartdata::cutAtFloor(falling, 0.05, Qt::Vertical),
              (QList<QPointF>{{0, 0.5}, {1, 0.1}, {1.5, 0.05}}));
    // An ROC's false-alarm probability is across: the same cut on x.
    const QList<QPointF> roc{{0.0, 0.2}, {0.1, 0.6}, {0.5, 0.9}};
    EXPECT_EQ(chartdata::cutAtFloor(roc, 0.05, Qt::Horizontal),
              (QList<QPointF>{{0.05, 0.4}, {0.1, 0.6}, {0.5, 0.9}}));
    EXPECT_EQ(chartdata::cutAtFloor({{0, 0.5}, {1, 0.2}}, 0.1, Qt::Vertical),
              (QList<QPointF>{{0, 0.5}, {1, 0.2}}));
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
    Ui::AnalysisWindow& ui() { return window->form(); }
    // Waits for the worker's end, the way the window hears of it.
    // Event loops return at once once another test has asked the application to quit, so the
    // events are processed here until the end arrives.
    static bool finished(RunWorker& worker) {
        std::optional<bool> complete;
        const auto connection =
            QObject::connect(&worker, &RunWorker::finished, [&](bool c) { complete = c; });
        QElapsedTimer waited;
        waited.start();
        while (!complete && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(connection);
        return complete.value_or(false);
    }
    QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray tool(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(DETECTOR_MEASURE), QStringList{"series", "--csv"} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return process.readAllStandardOutput();
    }
    void setCurve(CurveKind kind, double gain, double threshold, double from, double to,
                  double step, int runs, const QString& seed) {
        ui().curveKind->setCurrentIndex(static_cast<int>(kind));
        ui().curveGain->SetVal(gain);
        ui().curveThreshold->SetVal(threshold);
        ui().curveFrom->SetVal(from);
        ui().curveTo->SetVal(to);
        ui().curveStep->SetVal(step);
        ui().curveRuns->setValue(runs);
        ui().curveSeed->setText(seed);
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

// The characteristics' CSV equals the series tool's, byte for byte, for the same seed, range
// and runs: over thresholds, over gains, and an ROC for several gains (one tool call each).
TEST_F(Analysis, CurveDataEqualTheSeriesTool) {
    ui().tabs->setCurrentIndex(1);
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
    };
    for (const Case& c : cases) {
        setCurve(c.kind, c.gain, c.threshold, c.from, c.to, c.step, c.runs, c.seed);
        ui().curveRun->click();
        ASSERT_TRUE(finished(window->curveWorker()));
        EXPECT_EQ(window->dataCsv(), tool(c.args)) << c.args.join(' ').toStdString();
    }
    setCurve(CurveKind::Roc, 2, 25, 0, 120, 10, 2, "5");
    ui().curveGains->setText("4; 0,5");
    ui().curveRun->click();
    ASSERT_TRUE(finished(window->curveWorker()));
    QByteArray expected;
    for (const char* gain : {"2", "4", "0.5"}) {
        const QByteArray one =
            tool({"--seed", "5", "--runs", "2", "--gain", gain, "--threshold", "0:120:10", "roc"});
        expected += expected.isEmpty() ? one : one.mid(one.indexOf("\r\n") + 2);
    }
    EXPECT_EQ(window->dataCsv(), expected);
    EXPECT_EQ(window->curveSets().size(), 3u);
}

// Stopping a run keeps nothing of it; a run started again from the seed gives what an
// uninterrupted one gives; progress comes before the end.
TEST_F(Analysis, StopAndRestartGiveTheSameDistribution) {
    ui().distRuns->setValue(200);
    ui().distSeed->setText("17");
    ui().distRun->click();
    ASSERT_TRUE(finished(window->distributionWorker()));
    const QByteArray whole = [&] {
        ui().tabs->setCurrentIndex(0);
        return window->dataCsv();
    }();
    ASSERT_FALSE(whole.isEmpty());

    QSignalSpy progress(&window->distributionWorker(), &RunWorker::progress);
    ui().distRun->click();
    EXPECT_TRUE(ui().distStop->isEnabled());
    EXPECT_FALSE(ui().distRun->isEnabled());
    ui().distStop->click();
    EXPECT_FALSE(window->distributionWorker().running());
    EXPECT_TRUE(ui().distRun->isEnabled());
    EXPECT_FALSE(progress.isEmpty());
    EXPECT_EQ(window->dataCsv(), whole); // the stopped run replaced nothing

    ui().distRun->click();
    ASSERT_TRUE(finished(window->distributionWorker()));
    EXPECT_EQ(window->dataCsv(), whole);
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
    ui().tabs->setCurrentIndex(0);
    ui().distRuns->setValue(7);
    ui().distSeed->setText("9");
    std::optional<QByteArray> first;
    for (const char* threads : {"1", "2", "3", "7"}) {
        const ThreadsInEnvironment environment(threads);
        ui().distRun->click();
        ASSERT_TRUE(finished(window->distributionWorker()));
        const QByteArray data = window->dataCsv();
        ASSERT_FALSE(data.isEmpty());
        if (!first)
            first = data;
        EXPECT_EQ(data, *first) << threads << " threads";
    }
    const ThreadsInEnvironment environment("3");
    ui().distRuns->setValue(1000);
    QSignalSpy progress(&window->distributionWorker(), &RunWorker::progress);
    ui().distRun->click();
    QElapsedTimer started;
    started.start();
    while ((progress.isEmpty() || progress.last().at(0).toLongLong() < 3) &&
           started.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window->distributionWorker().running()); // still in the middle of its 2000 runs
    QElapsedTimer stopping;
    stopping.start();
    ui().distStop->click();
    EXPECT_LT(stopping.elapsed(), 500);
    EXPECT_FALSE(window->distributionWorker().running());
    EXPECT_EQ(window->dataCsv(), *first); // the stopped run replaced nothing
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

// Closing the window while a run goes stops it; destroying a window in mid-run joins cleanly.
TEST_F(Analysis, ClosingStopsTheRun) {
    ui().distRuns->setValue(1000);
    ui().distRun->click();
    window->close();
    EXPECT_FALSE(window->distributionWorker().running());
    ui().distRun->click();
    window.reset();
}

// Moving H counts again from the kept outputs: the legend's probabilities follow at once and
// equal the series tool's rows at that threshold.
TEST_F(Analysis, MovingTheThresholdRecountsFromTheKeptOutputs) {
    ui().distGain->SetVal(2);
    ui().distRuns->setValue(3);
    ui().distSeed->setText("9");
    ui().distRun->click();
    ASSERT_TRUE(finished(window->distributionWorker()));
    const QByteArray roc =
        tool({"--seed", "9", "--runs", "3", "--gain", "2", "--threshold", "30:60:30", "roc"});
    const QList<QByteArray> lines = roc.split('\n');
    for (const auto& [threshold, line] : {std::pair{30.0, lines[1]}, std::pair{60.0, lines[2]}}) {
        ui().distThreshold->SetVal(threshold);
        emit ui().distThreshold->OnExit();
        const QList<QByteArray> cells = line.trimmed().split(',');
        EXPECT_EQ(window->distribution()->falseAlarms().count, cells[3].toLongLong());
        EXPECT_EQ(window->distribution()->detections().count, cells[8].toLongLong());
        EXPECT_EQ(window->distribution()->threshold(), threshold);
    }
}

// What a student reads off the distributions at K = 1 and H = 25: every legend line whole (the
// probabilities with their intervals and theory are the longest), round numbers on the density
// axis, and the thin tail of the noise beyond H shaded in a colour of its own that shows.
TEST_F(Analysis, DistributionChartReadsWhole) {
    ui().distRuns->setValue(100);
    ui().distSeed->setText("21");
    ui().distRun->click();
    ASSERT_TRUE(finished(window->distributionWorker()));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage shown = window->picture();

    QStringList drawn;
    for (QGraphicsItem* item : ui().distChart->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            drawn << text->toPlainText();
    const auto markers = ui().distChart->chart()->legend()->markers();
    ASSERT_FALSE(markers.isEmpty());
    for (const QLegendMarker* marker : markers) {
        if (!marker->label().isEmpty()) {
            EXPECT_TRUE(drawn.contains(marker->label())) << marker->label().toStdString();
        }
    }

    const auto* y = qobject_cast<QValueAxis*>(ui().distChart->chart()->axes(Qt::Vertical)[0]);
    ASSERT_NE(y, nullptr);
    const double step = (y->max() - y->min()) / (y->tickCount() - 1);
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
    ui().distThreshold->SetVal(1000);
    emit ui().distThreshold->OnExit();
    const auto* beyond = qobject_cast<QAreaSeries*>(ui().distChart->chart()->series()[4]);
    ASSERT_NE(beyond, nullptr);
    ASSERT_TRUE(beyond->name().startsWith("Pлт = 0 "));
    ASSERT_FALSE(beyond->upperSeries()->points().isEmpty());
    for (const QPointF& p : beyond->upperSeries()->points())
        EXPECT_EQ(p, QPointF(1000.0, 0.0));
}

// Pictures and data go to the chosen files, SVG or PNG by the extension; a failed write is
// reported with the file's name.
TEST_F(Analysis, SavesPicturesAndData) {
    QTemporaryDir dir;
    window->open();
    ui().tabs->setCurrentIndex(2);
    m_answer = dir.filePath("trial.svg");
    window->savePicture();
    EXPECT_TRUE(readAll(*m_answer).startsWith("<?xml"));
    m_answer = dir.filePath("trial.png");
    window->savePicture();
    EXPECT_TRUE(readAll(*m_answer).startsWith("\x89PNG"));
    m_answer = dir.filePath("trial.csv");
    window->saveData();
    const QList<QByteArray> rows = readAll(*m_answer).split('\n');
    EXPECT_EQ(rows[0], "sample,input,output,pulse,threshold\r");
    EXPECT_EQ(rows.size(), 102);
    m_answer = dir.filePath("missing/trial.csv");
    platform::MessageRecorder messages;
    ui().oscSaveData->click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].contains("missing/trial.csv"));
}

// The menu item opens one window, after the journal's, and leaves the main model alone.
TEST(AnalysisMenu, OpensOneWindowAfterTheJournal) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    {
        TForm1 main(5u);
        const auto actions = main.form().N20->actions();
        ASSERT_EQ(actions.size(), 3); // the journal check comes after it
        EXPECT_EQ(actions[1]->text(), "Анализ обнаружителя…");
        actions[1]->trigger();
        AnalysisWindow& analysis = main.analysis();
        EXPECT_TRUE(analysis.isVisible());
        actions[1]->trigger();
        EXPECT_EQ(&main.analysis(), &analysis);
        detector::DetectorModel fresh(5u);
        EXPECT_EQ(main.model().noise().state(), fresh.noise().state());
    }
}

} // namespace
