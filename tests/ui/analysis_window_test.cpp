#include "Unit1.h"
#include "analysis_window.h"
#include "chart_data.h"
#include "chart_style.h"
#include "curve_chart.h"
#include "distribution_chart.h"
#include "message_box.h"
#include "oscillogram_chart.h"
#include "qt_printers.h"
#include "save_dialog.h"
#include "screen.h"
#include "seam.h"
#include "setup.h"
#include "theory.h"
#include "worker_wait.h"

#include <QAreaSeries>
#include <QChartView>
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

    const auto* y = qobject_cast<QValueAxis*>(dist().chartView()->chart()->axes(Qt::Vertical)[0]);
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
    dist().form().distThreshold->SetVal(1000);
    emit dist().form().distThreshold->OnExit();
    const auto* beyond = qobject_cast<QAreaSeries*>(dist().chartView()->chart()->series()[4]);
    ASSERT_NE(beyond, nullptr);
    ASSERT_TRUE(beyond->name().startsWith("Pлт = 0 "));
    ASSERT_FALSE(beyond->upperSeries()->points().isEmpty());
    for (const QPointF& p : beyond->upperSeries()->points())
        EXPECT_EQ(p, QPointF(1000.0, 0.0));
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

// The menu item opens one window, after the journal's, with its three tabs, and leaves the main
// model alone.
TEST(AnalysisMenu, OpensOneWindowAfterTheJournal) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    {
        TForm1 main(5u);
        const auto actions = main.form().N20->actions();
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions[1]->text(), "Анализ обнаружителя…");
        actions[1]->trigger();
        AnalysisWindow& analysis = main.analysis();
        EXPECT_TRUE(analysis.isVisible());
        const QTabWidget* tabs = analysis.form().tabs;
        ASSERT_EQ(tabs->count(), 3);
        EXPECT_EQ(tabs->tabText(0), "Распределение");
        EXPECT_EQ(tabs->tabText(1), "Характеристики");
        EXPECT_EQ(tabs->tabText(2), "Осциллограмма");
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
    ui.N9->trigger();
    EXPECT_EQ(journal.replayCommand(),
              "detector-measure --seed 4294967294 variance@1@40\n" + commands.join(u'\n'));
}

} // namespace
