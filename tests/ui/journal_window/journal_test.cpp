#include "journal_window/journal_model.h"
#include "journal_window/journal_window.h"
#include "main_window/Unit1.h"
#include "main_window_fixture.h"
#include "platform/message_box.h"
#include "platform/open_dialog.h"
#include "platform/question_box.h"
#include "platform/save_dialog.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"
#include "platform/seam.h"
#include "qt_printers.h"
#include "session/journal_format.h"
#include "session/sheet_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

QStringList cells(const JournalModel& journal, int row) {
    QStringList list;
    for (int column = 0; column < JournalModel::ColumnCount; ++column)
        list << journal.index(row, column).data().toString();
    return list;
}

// The main window's session with its journal.
class Journal : public MainWindowSession {
protected:
    Ui::JournalWindow& journalUi() { return window->journal().form(); }
    JournalModel& journal() { return window->journal().journal(); }
    QStringList displays() {
        return {ui().StaticText3->text(), ui().StaticText2->text(), ui().StaticText1->text()};
    }
    // Sets K and H as committed values, chooses the setup and measures by the given way.
    void measure(QAction* setup, double gain, double threshold, const std::function<void()>& way) {
        ui().EditFloat1->SetVal(gain);
        ui().EditFloat2->SetVal(threshold);
        setup->trigger();
        way();
    }
    void measure(QAction* setup, double gain, double threshold) {
        measure(setup, gain, threshold, [this] { ui().N9->trigger(); });
    }
};

TEST_F(Journal, EveryWayOfMeasuringAddsARowThatShowsTheDisplays) {
    struct Step {
        const char* way;
        QAction* setup;
        double gain;
        double threshold;
        QString gainText;
        QString thresholdText;
    };
    const std::function<void()> button = [this] {
        QTest::mouseClick(ui().Button2, Qt::LeftButton);
    };
    const std::function<void()> mainMenu = [this] { ui().N9->trigger(); };
    const std::function<void()> popupMenu = [this] { ui().N19->trigger(); };
    const std::pair<const char*, const std::function<void()>*> ways[] = {
        {"button", &button}, {"main menu", &mainMenu}, {"pop-up menu", &popupMenu}};
    const Step steps[] = {
        {"button", ui().N5, 1, 25, "1", "25"},
        {"main menu", ui().N6, 1, 25, "1", "25"},
        {"pop-up menu", ui().N7, 2.5, 40, "2,5", "40"},
        {"pop-up menu", ui().N5, 0.5, 3.3, "0,5", "3,3"},
        {"button", ui().N16, 3, 12.5, "3", "12,5"},
        {"main menu", ui().N17, 0, 100, "0", "100"},
    };
    const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    int row = 0;
    for (const Step& step : steps) {
        for (const auto& [name, way] : ways)
            if (std::string(name) == step.way)
                measure(step.setup, step.gain, step.threshold, *way);
        ASSERT_EQ(journal().rowCount(), row + 1) << step.way;
        const QStringList shown = cells(journal(), row);
        EXPECT_EQ(shown[JournalModel::Number], QString::number(row + 1));
        EXPECT_TRUE(clock.match(shown[JournalModel::Time]).hasMatch()) << shown[1].toStdString();
        EXPECT_EQ(shown[JournalModel::Setup], ui().ComboBox1->currentText());
        EXPECT_EQ(shown[JournalModel::Gain], step.gainText);
        EXPECT_EQ(shown[JournalModel::Threshold], step.thresholdText);
        EXPECT_EQ(shown.mid(JournalModel::Recorder, 3), displays()) << step.way;
        ++row;
    }
    // Changing the setup, or a command with no setup selected, measures nothing and adds nothing.
    ui().N6->trigger();
    ui().ComboBox1->setCurrentIndex(-1);
    ui().N9->trigger();
    EXPECT_EQ(journal().rowCount(), row);
}

TEST_F(Journal, TheoryColumnsStandBesideEachReading) {
    // The readings of seed 0 and their theory, as detector-measure --theory gives them.
    measure(ui().N5, 1, 25);
    measure(ui().N6, 1, 25);
    measure(ui().N7, 5, 120);
    measure(ui().N7, 0, 100);
    const QStringList expected[] = {
        {"Измерение дисперсии", "1", "25", "97,92", "1", "0", "", "", "", "", "100,00", "92,97",
         "107,28", "да"},
        {"Вероятность ложной тревоги", "1", "25", "0", "1000", "8", "0,008", "0,00346", "0,0157",
         "0,006185", "", "", "", "да"},
        {"Вероятность правильного обнаружения", "5", "120", "0", "1000", "333", "0,333", "0,3038",
         "0,3632", "0,3441", "", "", "", "да"},
        // K = 0: every detection trial ends at exactly 100, which is not above H = 100.
        {"Вероятность правильного обнаружения", "0", "100", "0", "1000", "0", "0", "0", "0,003682",
         "0", "", "", "", "да"},
    };
    ASSERT_EQ(journal().rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(cells(journal(), row)
                      .mid(JournalModel::Setup, JournalModel::Seed - JournalModel::Setup),
                  expected[row])
            << row;
}

TEST(JournalModelRows, AgreementSaysWhetherTheReadingFitsTheTheory) {
    struct Case {
        detector::Measurement measurement;
        const char* agreement;
    };
    const Case cases[] = {
        {{detector::Setup::Variance, 1, 25, {99.50, 1, 0}}, "да"},
        {{detector::Setup::Variance, 1, 25, {107.27, 1, 0}}, "да"},
        {{detector::Setup::Variance, 1, 25, {107.30, 1, 0}}, "нет"},
        {{detector::Setup::Variance, 1, 25, {92.90, 1, 0}}, "нет"},
        {{detector::Setup::Variance, 2, 25, {99.50, 1, 0}}, "нет"}, // K = 2 expects 400
        {{detector::Setup::FalseAlarm, 1, 25, {0, 1000, 6}}, "да"},
        {{detector::Setup::FalseAlarm, 1, 25, {0, 1000, 30}}, "нет"},
        {{detector::Setup::Detection, 1, 25, {0, 1000, 30}}, "нет"},
        {{detector::Setup::Detection, 1, 25, {0, 1000, 1000}}, "да"},
    };
    JournalModel journal;
    for (const Case& c : cases) {
        journal.add(c.measurement);
        EXPECT_EQ(cells(journal, journal.rowCount() - 1)[JournalModel::Agreement], c.agreement)
            << detector::setupKey(c.measurement.setup) << " K " << c.measurement.gain << " "
            << c.measurement.reading.recorder << " " << c.measurement.reading.counter;
    }
}

// A journal of a bench row, a count row and a series row with a fixed clock and a student, for
// the texts it gives away.
JournalModel& threeRowJournal() {
    static JournalModel journal([] { return QTime(9, 5, 7); });
    if (journal.rowCount() == 0) {
        journal.setSeed(42);
        journal.setStudent("Иванова; Анна");
        journal.setGroup("Р-31");
        journal.setVariant(7);
        journal.add({detector::Setup::Variance, 2.5, 25, {625.31, 1, 0}, 0});
        journal.add({detector::Setup::FalseAlarm, 1, 32.5, {0, 1000, 1}, 2402400});
        journal.add(
            {session::Series::Kind::FalseAlarmOverThreshold, 43, 10, 1, 0, {0, 60, 0.5}, 9});
    }
    return journal;
}

const QString kHeader = "№\tВремя\tУстановка\tK\tH, мВ\tРегистратор, мВ²\tКоличество опытов\t"
                        "Счётчик\tОценка P\tP от (95 %)\tP до (95 %)\tP по теории\tТеория, мВ²\t"
                        "От (95 %), мВ²\tДо (95 %), мВ²\tСогласие\tНачальное значение\t"
                        "Положение генератора\tИтог серии\tКоманда проверки\tСтудент\tГруппа\t"
                        "Вариант";
const QString kVarianceRow = "1\t09:05:07\tИзмерение дисперсии\t2,5\t25\t625,31\t1\t0\t\t\t\t\t"
                             "625,00\t581,07\t670,50\tда\t42\t0\t\t"
                             "detector-measure --seed 42 --position 0 variance@2.5@25\t"
                             "Иванова; Анна\tР-31\t7";
const QString kFalseAlarmRow = "2\t09:05:07\tВероятность ложной тревоги\t1\t32,5\t0\t1000\t1\t"
                               "0,001\t2,532e-05\t0,005559\t0,0005742\t\t\t\tда\t42\t2402400\t\t"
                               "detector-measure --seed 42 --position 2402400 "
                               "false-alarm@1@32.5\tИванова; Анна\tР-31\t7";
const QString kSeriesRow = "3\t09:05:07\tСерия: Pлт(H)\t1\t\t\t\t\t\t\t\t\t\t\t\t\t43\t\t9\t"
                           "detector-measure series --seed 43 --runs 10 --gain 1 "
                           "--threshold 0:60:0.5 false-alarm\tИванова; Анна\tР-31\t7";

TEST(JournalTexts, ClipboardTableHasAHeaderAndDecimalCommas) {
    const JournalModel& journal = threeRowJournal();
    struct Case {
        std::vector<int> rows;
        QString text;
    };
    const Case cases[] = {
        {{}, kHeader + '\n' + kVarianceRow + '\n' + kFalseAlarmRow + '\n' + kSeriesRow + '\n'},
        {{1}, kHeader + '\n' + kFalseAlarmRow + '\n'},
        {{1, 0, 1, 0}, kHeader + '\n' + kVarianceRow + '\n' + kFalseAlarmRow + '\n'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(journal.tsv(c.rows), c.text) << c.rows.size();
}

TEST(JournalTexts, CsvFileIsForARussianSpreadsheet) {
    const QByteArray csv = threeRowJournal().csv();
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(csv.mid(3));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    // The student's name holds a semicolon, so it is quoted.
    const auto asCsv = [](QString line) {
        return line.replace(u'\t', u';').replace("Иванова; Анна", "\"Иванова; Анна\"");
    };
    EXPECT_EQ(lines[0], asCsv(kHeader));
    EXPECT_EQ(lines[1], asCsv(kVarianceRow));
    EXPECT_EQ(lines[2], asCsv(kFalseAlarmRow));
    EXPECT_EQ(lines[3], asCsv(kSeriesRow));
    EXPECT_EQ(lines[4], "");
    // Outside the commands every number has its decimal comma; no tab or bare newline.
    QString numbers = text;
    numbers.remove(QRegularExpression(QStringLiteral("detector-measure[^;]*")));
    EXPECT_FALSE(numbers.contains(u'.'));
    EXPECT_FALSE(text.contains(u'\t'));
    EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
}

// Each kind of analysis run: its setup cell, the fixed K and H, and the command that replays it.
TEST(JournalModelRows, SeriesRowsNameTheirKindAndCommand) {
    using Kind = session::Series::Kind;
    struct Case {
        session::Series series;
        QStringList cells; // setup, K, H
        QString command;
    };
    const Case cases[] = {
        {{Kind::FalseAlarmOverThreshold, 1, 10, 1, 0, {0, 60, 1}, 5},
         {"Серия: Pлт(H)", "1", ""},
         "detector-measure series --seed 1 --runs 10 --gain 1 --threshold 0:60:1 false-alarm"},
        {{Kind::DetectionOverThreshold, 2, 1, 0.1, 0, {0.5, 2.5, 0.25}, 5},
         {"Серия: Pпо(H)", "0,1", ""},
         "detector-measure series --seed 2 --runs 1 --gain 0.1 --threshold 0.5:2.5:0.25 detection"},
        {{Kind::DetectionOverGain, 4294967295u, 3, 0, 25, {0, 20, 0.5}, 5},
         {"Серия: Pпо(K)", "", "25"},
         "detector-measure series --seed 4294967295 --runs 3 --gain 0:20:0.5 --threshold 25 "
         "detection"},
        {{Kind::Roc, 0, 2, 1e-300, 0, {0, 60, 1}, 5},
         {"Серия: ROC", "1e-300", ""},
         "detector-measure series --seed 0 --runs 2 --gain 1e-300 --threshold 0:60:1 roc"},
        {{Kind::Distribution, 5, 10, 2.5, 33.3, {}, 5},
         {"Распределение", "2,5", "33,3"},
         "detector-measure series --seed 5 --runs 10 --gain 2.5 --threshold 33.3:33.3:1 roc"},
        {{Kind::DetectionAtFalseAlarm, 6, 4, 0.5, 0, {0.5, 10, 0.5}, 5, 0.001},
         {"Серия: Pпо(q)", "", ""},
         "detector-measure series --seed 6 --runs 4 --gain 0.5:10:0.5 --false-alarm 0.001 "
         "detection"},
    };
    JournalModel journal;
    for (const Case& c : cases) {
        journal.add(c.series);
        const QStringList shown = cells(journal, journal.rowCount() - 1);
        EXPECT_EQ(shown.mid(JournalModel::Setup, 3), c.cells) << c.command.toStdString();
        EXPECT_EQ(shown[JournalModel::Command], c.command);
        EXPECT_EQ(shown[JournalModel::Seed], QString::number(c.series.seed));
        EXPECT_EQ(shown[JournalModel::SeriesTotal], "5");
        EXPECT_EQ(shown[JournalModel::Position], "");
        EXPECT_EQ(shown.mid(JournalModel::Recorder, JournalModel::Seed - JournalModel::Recorder),
                  QStringList(JournalModel::Seed - JournalModel::Recorder, QString()));
    }
}

// What the student types reaches the file and the clipboard's table as text: quoted only where
// the file must quote it, and behind the invisible mark where a spreadsheet would run it as a
// formula.
TEST(JournalTexts, TypedTextIsWrittenAsTextNeverAsAFormula) {
    const QString mark = QString::fromUtf8(journal::kTextMark.data(),
                                           static_cast<qsizetype>(journal::kTextMark.size()));
    struct Case {
        QString typed;
        QString inFile;
        QString inClipboard;
    };
    const Case cases[] = {
        {"Иванов Иван", "Иванов Иван", "Иванов Иван"},
        {"", "", ""},
        {"a;b", "\"a;b\"", "a;b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"two\nlines", "\"two\nlines\"", "two lines"},
        {"=1+1", mark + "=1+1", mark + "=1+1"},
        {"+7", mark + "+7", mark + "+7"},
        {"-2+3", mark + "-2+3", mark + "-2+3"},
        {"@SUM(1)", mark + "@SUM(1)", mark + "@SUM(1)"},
        {"\tx", mark + "\tx", mark + " x"},
        {"\r=1", "\"" + mark + "\r=1\"", mark + " =1"},
        {"=HYPERLINK(\"http://x\";\"y\")", "\"" + mark + "=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"",
         mark + "=HYPERLINK(\"http://x\";\"y\")"},
        {"<b>x</b> <img src=x.png>", "<b>x</b> <img src=x.png>", "<b>x</b> <img src=x.png>"},
        {"Иван =1+1", "Иван =1+1", "Иван =1+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        JournalModel journal{[] { return QTime(10, 15, 0); }};
        journal.setStudent(c.typed);
        journal.setGroup(c.typed);
        journal.add({detector::Setup::Variance, 1.0, 25.0, {100.0, 1, 0}});
        const QString file = QString::fromUtf8(journal.csv());
        EXPECT_TRUE(file.endsWith(";" + c.inFile + ";" + c.inFile + ";\r\n")) << file.toStdString();
        const QString clipboard = journal.tsv();
        EXPECT_TRUE(clipboard.endsWith("\t" + c.inClipboard + "\t" + c.inClipboard + "\t\n"))
            << clipboard.toStdString();
    }
}

// The tool's line for a command's words, without the program's name.
QString toolOutput(QStringList words) {
    EXPECT_EQ(words.takeFirst(), "detector-measure");
    QProcess tool;
    tool.start(QStringLiteral(DETECTOR_MEASURE), words);
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST_F(Journal, EveryRowsOwnCommandReproducesItsReadingAlone) {
    measure(ui().N5, 1, 25);
    measure(ui().N6, 2, 40);
    measure(ui().N7, 2.5, 250);
    measure(ui().N5, 0.7, 1);
    measure(ui().N6, 1, 18.5);
    measure(ui().N7, 3.5, 333.3);
    EXPECT_EQ(journal().replayCommand(),
              "detector-measure --seed 0 variance@1@25 false-alarm@2@40 detection@2.5@250 "
              "variance@0.7@1 false-alarm@1@18.5 detection@3.5@333.3");
    // A variance takes 24 steps for each of its 100100 samples, a count 24 for each of 100000.
    const QString positions[] = {"0", "2402400", "4802400", "7202400", "9604800", "12004800"};

    const QRegularExpression reading(QStringLiteral(
        "^(.+): регистратор ([0-9,]+); количество опытов (\\d+); счётчик (\\d+)\n$"));
    // Rows taken out of the session, as if the others had been deleted from the file.
    for (const int row : {4, 0, 5, 2}) {
        const QStringList shown = cells(journal(), row);
        EXPECT_EQ(shown[JournalModel::Position], positions[row]) << row;
        const QString output = toolOutput(shown[JournalModel::Command].split(u' '));
        const QRegularExpressionMatch match = reading.match(output);
        ASSERT_TRUE(match.hasMatch()) << output.toStdString();
        EXPECT_EQ(match.captured(1), shown[JournalModel::Setup]);
        // The tool writes the counting setups' idle recorder as "0,00", the window as "0".
        if (row % 3 == 0) {
            EXPECT_EQ(match.captured(2), shown[JournalModel::Recorder]) << row;
        }
        EXPECT_EQ(match.captured(3), shown[JournalModel::Trials]) << row;
        EXPECT_EQ(match.captured(4), shown[JournalModel::Counter]) << row;
    }
}

TEST_F(Journal, ClearingAsksAndKeepsTheSessionInTheReplayCommand) {
    measure(ui().N5, 1, 25);
    measure(ui().N6, 1, 25);
    const QString command = journal().replayCommand();

    m_confirm = false;
    journalUi().clearButton->click();
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0], "Очистить журнал измерений?\nКоманда проверки по-прежнему "
                              "повторит все измерения сеанса.");
    EXPECT_EQ(journal().rowCount(), 2);

    m_confirm = true;
    journalUi().clearButton->click();
    EXPECT_EQ(journal().rowCount(), 0);
    EXPECT_EQ(journal().replayCommand(), command);

    // The next measurement keeps its number in the session, the third reading of the command.
    measure(ui().N7, 1, 25);
    ASSERT_EQ(journal().rowCount(), 1);
    EXPECT_EQ(cells(journal(), 0)[JournalModel::Number], "3");
    EXPECT_EQ(journal().replayCommand(), command + " detection@1@25");
    EXPECT_EQ(cells(journal(), 0)[JournalModel::Position], "4802400");

    // An empty journal has nothing to clear and asks nothing.
    journalUi().clearButton->click();
    journalUi().clearButton->click();
    EXPECT_EQ(m_questions.size(), 3u);
    EXPECT_TRUE(messages.texts().empty());
}

// Files of this process may grow to a few bytes only while it lives, so that a save fails in
// the middle of its write while the file it would replace exists.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

TEST_F(Journal, SavingWritesTheCsvAndReportsFailures) {
    measure(ui().N5, 1, 25);
    measure(ui().N6, 1, 25);
    const QByteArray csv = journal().csv();
    const QByteArray old = "old contents";
    for (const char* name : {"old.csv", "kept.csv"}) {
        QFile existing(m_dir.filePath(name));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write(old);
    }
    // Names up to the file system's longest are saved, whatever the temporary file is called.
    const QString longName = QString(125, u'ж') + QStringLiteral(".csv"); // 254 bytes

    struct Case {
        std::optional<QString> chosen;
        QByteArray contents; // of the chosen file afterwards
        QString message;     // the start of the error report, if any
        bool sizeLimited = false;
    };
    const Case cases[] = {
        {std::nullopt, {}, {}},
        {m_dir.filePath("Журнал.csv"), csv, {}},
        {m_dir.filePath("old.csv"), csv, {}},
        {m_dir.filePath("missing/Журнал.csv"),
         {},
         "Не удаётся сохранить файл " + m_dir.filePath("missing/Журнал.csv") + ":\n"},
        {m_dir.filePath(QString(245, u'a') + ".csv"), csv, {}},
        {m_dir.filePath(longName), csv, {}},
        {m_dir.filePath("kept.csv"), old,
         "Не удаётся сохранить файл " + m_dir.filePath("kept.csv") + ":\n", true},
    };
    for (const Case& c : cases) {
        messages.clear();
        m_answer = c.chosen;
        {
            std::optional<ScopedFileSizeLimit> limit;
            if (c.sizeLimited)
                limit.emplace(16);
            journalUi().saveButton->click();
        }
        EXPECT_EQ(m_settings.defaultSuffix, "csv");
        EXPECT_EQ(m_settings.nameFilter, "Таблицы CSV (*.csv)");
        EXPECT_EQ(m_settings.proposedName, "Журнал.csv");
        EXPECT_FALSE(m_settings.picturePreview);
        if (c.chosen) {
            EXPECT_EQ(readAll(*c.chosen), c.contents) << c.chosen->toStdString();
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.texts().empty());
        } else {
            ASSERT_EQ(messages.texts().size(), 1u);
            EXPECT_TRUE(messages.texts()[0].startsWith(c.message))
                << messages.texts()[0].toStdString();
        }
        // Nothing is lost: the journal keeps its rows whatever became of the file.
        EXPECT_EQ(journal().rowCount(), 2);
    }
    // No temporary file is left behind, not even by the save that failed in its write.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(Journal, CopyingPutsRowsAndTheCommandOnTheClipboard) {
    ui().N21->trigger();
    JournalWindow& journalWindow = window->journal();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&journalWindow));
    measure(ui().N5, 1, 25);
    measure(ui().N6, 1, 25);
    measure(ui().N7, 1, 25);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The newest row stands selected: the button copies it, and with nothing selected, all.
    journalUi().copyButton->click();
    EXPECT_EQ(clipboard->text(), journal().tsv({2}));
    journalUi().table->clearSelection();
    journalUi().copyButton->click();
    EXPECT_EQ(clipboard->text(), journal().tsv());

    journalUi().table->selectRow(1);
    journalUi().table->setFocus();
    clipboard->setText("earlier");
    QTest::keyClick(journalUi().table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), journal().tsv({1}));

    journalUi().replayButton->click();
    EXPECT_EQ(clipboard->text(), journal().replayCommand());
    EXPECT_TRUE(messages.texts().empty());
}

// Each new row is selected alone and scrolled into view, however many came before it, and
// whether Ctrl was held for the measurement or not.
TEST_F(Journal, NewRowIsSelectedAndScrolledIntoView) {
    window->show();
    ui().N21->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->journal()));
    QTableView& table = *journalUi().table;
    const auto selectedRows = [&table] {
        std::vector<int> rows;
        for (const QModelIndex& index : table.selectionModel()->selectedRows())
            rows.push_back(index.row());
        return rows;
    };
    const auto rowInView = [&table](int row) {
        const QRect shown = table.visualRect(table.model()->index(row, 0));
        return shown.isValid() && table.viewport()->rect().contains(shown);
    };
    for (int i = 0; i < 60; ++i)
        journal().add(detector::Measurement{detector::Setup::FalseAlarm, 1, 25, {0, 1000, 6}, 0});
    EXPECT_EQ(selectedRows(), std::vector<int>{59});
    EXPECT_EQ(table.currentIndex().row(), 59);
    EXPECT_TRUE(rowInView(59));
    EXPECT_FALSE(rowInView(0));

    // Scrolled back to the top and one row chosen by hand, then a measurement by Ctrl+Enter.
    table.scrollToTop();
    table.selectRow(3);
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ui().EditFloat1->setFocus();
    QTest::keyClick(ui().EditFloat1, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(journal().rowCount(), 61);
    EXPECT_EQ(selectedRows(), std::vector<int>{60});
    EXPECT_TRUE(rowInView(60));
}

// Rows added while the journal was closed are in view when it opens.
TEST_F(Journal, OpeningShowsTheNewestRow) {
    for (int i = 0; i < 40; ++i)
        journal().add(detector::Measurement{detector::Setup::FalseAlarm, 1, 25, {0, 1000, 6}, 0});
    ui().N21->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->journal()));
    QTableView& table = *journalUi().table;
    const QRect shown = table.visualRect(journal().index(39, 0));
    EXPECT_TRUE(table.viewport()->rect().contains(shown)) << ::testing::PrintToString(shown);
}

// A measurement adds its row to the open journal while the main window keeps the keyboard: the
// student types the next value straight away.
TEST_F(Journal, MainWindowKeepsTheFocusWhenARowIsAdded) {
    window->show();
    ui().N21->trigger();
    JournalWindow& journalWindow = window->journal();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&journalWindow));
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        const char* name;
        std::function<void()> measure;
        QWidget* focused;
    } ways[] = {
        {"F5 in K", [this] { QTest::keyClick(ui().EditFloat1, Qt::Key_F5); }, ui().EditFloat1},
        {"Ctrl+Enter in H",
         [this] { QTest::keyClick(ui().EditFloat2, Qt::Key_Enter, Qt::ControlModifier); },
         ui().EditFloat2},
        {"the button", [this] { QTest::mouseClick(ui().Button2, Qt::LeftButton); }, ui().Button2},
    };
    for (const auto& way : ways) {
        way.focused->setFocus();
        const int before = journal().rowCount();
        way.measure();
        QCoreApplication::processEvents();
        ASSERT_EQ(journal().rowCount(), before + 1) << way.name;
        EXPECT_EQ(QApplication::activeWindow(), window.get()) << way.name;
        EXPECT_EQ(QApplication::focusWidget(), way.focused) << way.name;
        EXPECT_TRUE(journalWindow.isVisible()) << way.name;
    }
}

// The journal opens beside the main window within the screen's available area, and never over
// the fields, the setup list or the measure button: to the right where there is room, below
// where there is room, else at the foot of the screen over the main window's lower part.
TEST(JournalPlace, BesideTheMainWindowAndClearOfItsFields) {
    enum class Side { Right, Below, Foot };
    struct Screen {
        QRect area;
        Side side;
    };
    const Screen screens[] = {
        {{0, 0, 1920, 1080}, Side::Right},
        {{0, 0, 1280, 1024}, Side::Below},
        // A second screen to the right of the first.
        {{1920, 0, 1280, 1024}, Side::Below},
        {{0, 0, 1024, 768}, Side::Foot},
        // A panel along the top of the screen.
        {{0, 32, 1024, 736}, Side::Foot},
        // The main window is maximised on a screen this small.
        {{0, 0, 800, 600}, Side::Foot},
    };
    for (const Screen& screen : screens) {
        const std::string name = QStringLiteral("%1x%2+%3+%4")
                                     .arg(screen.area.width())
                                     .arg(screen.area.height())
                                     .arg(screen.area.x())
                                     .arg(screen.area.y())
                                     .toStdString();
        const platform::ScopedService<platform::setScreenSizeSource> size(
            [&] { return screen.area.size(); });
        const platform::ScopedService<platform::setScreenAreaSource> area(
            [&](const QWidget&) { return screen.area; });
        {
            TForm1 window(0u);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.form().N21->trigger();
            const JournalWindow& journal = window.journal();
            const QRect main = window.frameGeometry();
            const QRect placed = journal.frameGeometry();
            EXPECT_TRUE(screen.area.contains(placed))
                << name << " " << ::testing::PrintToString(placed);
            const Ui::TForm1& form = window.form();
            for (const QWidget* control : std::initializer_list<const QWidget*>{
                     form.EditFloat1, form.EditFloat2, form.Button2, form.ComboBox1}) {
                const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
                EXPECT_FALSE(placed.intersects(onScreen))
                    << name << " " << control->objectName().toStdString() << " "
                    << ::testing::PrintToString(onScreen);
            }
            switch (screen.side) {
            case Side::Right:
                EXPECT_EQ(placed.topLeft(), main.topRight() + QPoint(1, 0)) << name;
                break;
            case Side::Below:
                EXPECT_EQ(placed.top(), main.bottom() + 1) << name;
                break;
            case Side::Foot:
                EXPECT_EQ(placed.bottom(), screen.area.bottom()) << name;
                break;
            }
            if (screen.side != Side::Foot) {
                EXPECT_FALSE(placed.intersects(main))
                    << name << " " << ::testing::PrintToString(placed) << " "
                    << ::testing::PrintToString(main);
            }
            // Shown on every screen with its buttons and a few rows of the table.
            EXPECT_GE(journal.height(), journal.minimumSizeHint().height()) << name;
        }
        platform::setScreenCursor(platform::ScreenCursor::Default);
    }
}

TEST(JournalWindowAlone, ReplayCommandOfNoMeasurementsIsRefused) {
    platform::MessageRecorder messages;
    JournalWindow journal;
    QGuiApplication::clipboard()->setText("earlier");
    journal.form().replayButton->click();
    EXPECT_EQ(messages.texts(), std::vector<QString>{"В этом сеансе ещё не было измерений."});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "earlier");
}

TEST_F(Journal, MenuOpensTheOneJournalOfTheWindow) {
    EXPECT_FALSE(window->journal().isVisible());
    ui().N21->trigger();
    ui().N21->trigger();
    JournalWindow& journalWindow = window->journal();
    EXPECT_TRUE(journalWindow.isVisible());
    EXPECT_TRUE(journalWindow.isWindow());
    EXPECT_EQ(journalWindow.windowModality(), Qt::NonModal);
    EXPECT_EQ(journalWindow.windowTitle(), "Журнал измерений");
    EXPECT_EQ(journalUi().seedLabel->text(), "Начальное значение генератора в этом сеансе: 0");
    EXPECT_FALSE(journalUi().table->isSortingEnabled());
    int journals = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        journals += w->inherits("JournalWindow") && w->isVisible();
    EXPECT_EQ(journals, 1);
    // The main window goes on taking measurements while the journal is open.
    measure(ui().N5, 1, 25);
    EXPECT_EQ(journal().rowCount(), 1);
}

// The fields of who made the session take at most the longest name, typed or pasted, and their
// tooltips say so; the journal's rows hold what the fields hold.
TEST_F(Journal, NameFieldsStopAtTheLongestName) {
    ui().N21->trigger();
    const QString longer(detector::kLongestName + 50, u'ж');
    const QString longest = longer.left(detector::kLongestName);
    for (QLineEdit* field : {journalUi().studentEdit, journalUi().groupEdit}) {
        const std::string name = field->objectName().toStdString();
        EXPECT_TRUE(field->toolTip().endsWith(" (не более 200 символов)")) << name;
        field->setFocus();
        QGuiApplication::clipboard()->setText(longer);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), longest) << name;
        QTest::keyClick(field, Qt::Key_A);
        EXPECT_EQ(field->text(), longest) << name;
    }
    measure(ui().N5, 1, 25);
    EXPECT_EQ(cells(journal(), 0).mid(JournalModel::Student, 2), (QStringList{longest, longest}));
}

TEST(JournalSeed, HeaderAndCommandShowTheSessionsSeed) {
    const platform::ScopedService<platform::setScreenSizeSource> screen(
        [] { return QSize(1920, 1080); });
    {
        TForm1 window(4294967295u);
        EXPECT_EQ(window.journal().form().seedLabel->text(),
                  "Начальное значение генератора в этом сеансе: 4294967295");
        window.form().N9->trigger();
        EXPECT_EQ(window.journal().journal().replayCommand(),
                  "detector-measure --seed 4294967295 variance@1@25");
    }
    platform::setScreenCursor(platform::ScreenCursor::Default);
}

// The header's fields fill every row's last columns and the replay text; the variant takes only
// 1 to 99.
TEST_F(Journal, HeaderFieldsNameTheStudentInEveryRow) {
    measure(ui().N5, 1, 25);
    window->journal().setStudent("Петров П.", "Р-32", 12);
    EXPECT_EQ(journal().student(), "Петров П.");
    EXPECT_EQ(journalUi().variantEdit->text(), "12");
    journalUi().variantEdit->clear();
    for (const char* typed : {"0", "1", "9", "9", "9"})
        QTest::keyClicks(journalUi().variantEdit, typed);
    EXPECT_EQ(journalUi().variantEdit->text(), "19");
    measure(ui().N6, 1, 25);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(cells(journal(), row).mid(JournalModel::Student),
                  (QStringList{"Петров П.", "Р-32", "19"}));
    EXPECT_TRUE(journalUi().table->isColumnHidden(JournalModel::Student));
    EXPECT_EQ(journal().replayCommand().section(u'\n', 0, 0),
              "# Студент: Петров П.; группа: Р-32; вариант: 19");
    // One variant in the session: the manual's and the journal's.
    EXPECT_EQ(window->variant(), 19);
    window->setVariant(42);
    EXPECT_EQ(journalUi().variantEdit->text(), "42");
    journalUi().variantEdit->clear();
    EXPECT_EQ(journal().variant(), std::nullopt);
    EXPECT_EQ(window->variant(), std::nullopt);
}

// The journal's CSV is made from the cells each row got when it came, so that writing it after
// every row stays quick; it must be the bytes the session's own writer gives: who made the session
// as it is now, rows of every kind, cleared rows left out.
TEST(JournalFile, TheCsvFromTheRowsCellsIsTheSessionsOwn) {
    JournalModel rows;
    rows.setSeed(77);
    rows.add(detector::Measurement{detector::Setup::Variance, 2.5, 40, {101.25, 1, 0}, 0});
    rows.add(detector::Measurement{detector::Setup::FalseAlarm, 1, 25, {0, 1000, 7}, 2402400});
    EXPECT_EQ(rows.csv(), QByteArray::fromStdString(session::journalCsv(rows.record())));
    rows.setStudent("=1+1");
    rows.setGroup("РЭ-21; \"б\"");
    rows.setVariant(7);
    rows.add(detector::Measurement{detector::Setup::Detection, 3, 120, {0, 1000, 998}, 4802400});
    session::Series series;
    series.kind = session::Series::Kind::Roc;
    series.seed = 78;
    series.range = {20, 30, 5};
    series.total = 1234;
    rows.add(series);
    EXPECT_EQ(rows.csv(), QByteArray::fromStdString(session::journalCsv(rows.record())));
    rows.clear();
    EXPECT_EQ(rows.csv(), QByteArray::fromStdString(session::journalCsv(rows.record())));
    rows.add(detector::Measurement{detector::Setup::Variance, 1, 25, {97.9, 1, 0}, 7202400});
    rows.setVariant(std::nullopt);
    EXPECT_EQ(rows.csv(), QByteArray::fromStdString(session::journalCsv(rows.record())));
}

} // namespace

// A journal saved in one sitting and opened in the next: the session goes on with its seed, who
// made it and its rows, and the next bench row starts where the saved ones left the generator,
// so that the one command replays the old rows and the new together. A file whose rows do not
// replay is refused with a message naming the first of them, and the journal stays as it was.
TEST_F(Journal, ReopensASavedJournalAndGoesOnWithItsSession) {
    window->journal().setStudent(QStringLiteral("Иванова Анна"), QStringLiteral("Р-31"), 7);
    measure(ui().N5, 1, 25);
    measure(ui().N6, 2, 40);
    measure(ui().N7, 2.5, 250);
    const QString saved = inDir(QStringLiteral("вчера.csv"));
    QByteArray bytes = journal().csv();
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString edited = inDir(QStringLiteral("правка.csv"));
    {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray counter = cells(journal(), 1)[JournalModel::Counter].toUtf8();
        file.write(bytes.replace(";1000;" + counter + ";", ";1000;" + counter + "1;"));
    }

    window = std::make_unique<TForm1>(99u);
    QString chosen = edited;
    const platform::ScopedService<platform::setOpenDialogRunner> dialog(
        [&](const platform::OpenDialogSettings&) { return QStringList{chosen}; });
    QTest::mouseClick(journalUi().openButton, Qt::LeftButton);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith(
        QStringLiteral("Журнал «правка.csv» не открыт: строка № 2 (строка 3 файла): не совпадает")))
        << messages.texts()[0].toStdString();
    EXPECT_EQ(journal().rowCount(), 0);
    EXPECT_EQ(window->seed(), 99u);

    chosen = saved;
    QTest::mouseClick(journalUi().openButton, Qt::LeftButton);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(journal().rowCount(), 3);
    EXPECT_EQ(window->seed(), 0u);
    EXPECT_EQ(journalUi().studentEdit->text(), QStringLiteral("Иванова Анна"));
    EXPECT_EQ(journalUi().variantEdit->text(), QStringLiteral("7"));
    EXPECT_FALSE(journal().hasUnsavedRows());

    measure(ui().N6, 1, 30);
    const QStringList added = cells(journal(), 3);
    EXPECT_EQ(added[JournalModel::Number], "4");
    EXPECT_EQ(added[JournalModel::Position], "7202400");
    EXPECT_TRUE(journal().hasUnsavedRows());
    EXPECT_EQ(journal().replayCommand(),
              "# Студент: Иванова Анна; группа: Р-31; вариант: 7\n"
              "detector-measure --seed 0 variance@1@25 false-alarm@2@40 detection@2.5@250 "
              "false-alarm@1@30");
    const QString output = toolOutput(added[JournalModel::Command].split(u' '));
    EXPECT_TRUE(output.endsWith(QStringLiteral("счётчик %1\n").arg(added[JournalModel::Counter])))
        << output.toStdString();

    // With rows in the journal, opening asks first; «Нет» keeps them.
    m_confirm = false;
    window->journal().show();
    QApplication::setActiveWindow(&window->journal());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->journal()));
    QTest::keyClick(journalUi().table, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(m_questions[0].contains(QStringLiteral("не сохранённые в файл, пропадут")));
    EXPECT_EQ(journal().rowCount(), 4);
}
