// A fixed session of the windows whose saved and copied texts scripts/record-session.sh keeps,
// so that a change meant to leave every output alone can be compared with the bytes before it.
// With DETECTOR_RECORD_DIR set, each text is written to a file of that folder.
#include "analysis_window/analysis_window.h"
#include "journal_window/journal_model.h"
#include "main_window/Unit1.h"
#include "platform/screen.h"
#include "platform/seam.h"
#include "worker_wait.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Writes the bytes to a file of that name in the folder from DETECTOR_RECORD_DIR; without the
// variable it writes nothing, so an ordinary test run leaves no files. A failed open or short
// write fails the test, though the ASSERT only returns from this helper.
void record(const char* name, const QByteArray& bytes) {
    const char* dir = std::getenv("DETECTOR_RECORD_DIR");
    if (!dir)
        return;
    // The folder comes from the environment in the local 8-bit encoding; the names here are plain
    // ASCII.
    QFile file(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    ASSERT_EQ(file.write(bytes), bytes.size()) << name;
}

TEST(SessionRecord, JournalOfAMainWindowSession) {
    // The screen size is fixed and the seed is 42, so the same steps give the same rows on any
    // machine.
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    TForm1 window(42u);
    Ui::TForm1& ui = window.form();
    struct Step {
        QAction* setup;
        double gain;
        double threshold;
    };
    // Twelve steps, each giving one row. Each sets K and H, chooses the setup through its menu
    // action and measures with N9. The values include fractions, a zero threshold and large ones.
    const Step steps[] = {
        {ui.N5, 1, 25},      {ui.N6, 1, 25},     {ui.N7, 5, 120},     {ui.N6, 2.5, 12.5},
        {ui.N7, 0.75, 3.3},  {ui.N5, 0.3, 3.3},  {ui.N5, 1000, 5000}, {ui.N6, 1000, 5000},
        {ui.N7, 1000, 0.25}, {ui.N5, 12.5, 0.1}, {ui.N6, 1, 0},       {ui.N7, 7.25, 250},
    };
    for (const Step& step : steps) {
        ui.EditFloat1->SetVal(step.gain);
        ui.EditFloat2->SetVal(step.threshold);
        step.setup->trigger();
        ui.N9->trigger();
    }
    JournalModel& journal = window.journal().journal();
    // One row per step; a different count means a step did not measure.
    ASSERT_EQ(journal.rowCount(), 12);
    record("journal.tsv", journal.tsv().toUtf8());
    // Only rows 7, 2 and 11, given out of order, to record the partial copy.
    record("journal-rows.tsv", journal.tsv({7, 2, 11}).toUtf8());
    record("journal.csv", journal.csv());
    // The command that replays this journal is kept as well as its texts.
    record("journal-replay.txt", journal.replayCommand().toUtf8());
}

TEST(SessionRecord, AnalysisWindowData) {
    AnalysisWindow window;
    window.resize(900, 600);
    window.show();

    DistributionPage& dist = window.distributionPage();
    window.form().tabs->setCurrentIndex(0);
    dist.form().distGain->SetVal(2.5);
    dist.form().distRuns->setValue(20);
    dist.form().distSeed->setText("21");
    dist.bar().run->click();
    // Data is read only after the worker has finished its run.
    ASSERT_TRUE(runFinished(dist.worker()));
    const QByteArray distribution = dist.dataCsv();
    // The CSV starts with the UTF-8 byte order mark, uses semicolons and ends lines with CRLF.
    ASSERT_TRUE(distribution.startsWith(
        "\xEF\xBB\xBFОпыты;Выход от, мВ;Выход до, мВ;Количество;Плотность, 1/мВ\r\n"));
    record("analysis-distribution.csv", distribution);

    struct Curve {
        int kind;
        double gain, threshold, from, to, step;
        int runs;
        const char* seed;
        const char* moreGains;
        const char* name;
    };
    // One curve of each kind, 0 to 3. The seeds are given as text, as typed into the field; extra
    // gains use the comma decimal mark.
    const Curve curves[] = {
        {0, 1.5, 25, 0, 45, 7.5, 1, "7", "", "analysis-curve-false-alarm.csv"},
        {1, 4, 25, 60, 140, 20, 3, "4000000000", "", "analysis-curve-detection.csv"},
        {2, 1, 20, 0.5, 6, 0.5, 2, "3", "", "analysis-curve-gain.csv"},
        {3, 2, 25, 0, 120, 10, 2, "5", "4; 0,5", "analysis-curve-roc.csv"},
    };
    CurvePage& page = window.curvePage();
    Ui::CurvePage& ui = page.form();
    window.form().tabs->setCurrentIndex(1);
    // Every field is set for each curve, so none keeps a value from the curve before it.
    for (const Curve& c : curves) {
        ui.curveKind->setCurrentIndex(c.kind);
        ui.curveGain->SetVal(c.gain);
        ui.curveThreshold->SetVal(c.threshold);
        ui.curveFrom->SetVal(c.from);
        ui.curveTo->SetVal(c.to);
        ui.curveStep->SetVal(c.step);
        ui.curveRuns->setValue(c.runs);
        ui.curveSeed->setText(c.seed);
        ui.curveGains->setText(c.moreGains);
        page.bar().run->click();
        ASSERT_TRUE(runFinished(page.worker())) << c.name;
        const QByteArray csv = page.dataCsv();
        ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBFK;H, мВ;Количество опытов;")) << c.name;
        record(c.name, csv);
    }

    OscillogramPage& osc = window.oscillogramPage();
    window.form().tabs->setCurrentIndex(2);
    osc.form().oscSeed->setText("8");
    osc.form().oscGain->SetVal(3);
    osc.form().oscThreshold->SetVal(40);
    // Run is clicked twice, and the recorded trial is the one shown after the second click.
    osc.bar().run->click();
    osc.bar().run->click();
    const QByteArray trial = osc.dataCsv();
    ASSERT_TRUE(trial.startsWith("\xEF\xBB\xBFОтсчёт;Вход, мВ;Выход, мВ;Импульс;H, мВ\r\n"));
    record("analysis-oscillogram.csv", trial);
}

} // namespace
