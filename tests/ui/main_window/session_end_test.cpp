// Nothing the student did is lost when the program ends: the question whether to save the
// journal, and the recovery file that holds the session while the program runs.
#include "main_window/Unit1.h"
#include "main_window/recovery_file.h"
#include "main_window_fixture.h"
#include "platform/atomic_file.h"
#include "platform/save_question.h"
#include "platform/seam.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

using platform::SaveAnswer;

// Runs the action inside the event loop, as the menu and the window's frame run theirs, and says
// whether it asked the program to end.
bool endsProgram(const std::function<void()>& action) {
    struct QuitSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Quit;
            return false;
        }
    } quit;
    QCoreApplication::instance()->installEventFilter(&quit);
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        action();
        QCoreApplication::exit();
    });
    QCoreApplication::exec();
    QCoreApplication::instance()->removeEventFilter(&quit);
    return quit.seen;
}

// Waits for the condition while the event loop runs, for at most two seconds.
bool soon(const std::function<bool()>& condition) {
    for (int waited = 0; waited < 2000 && !condition(); waited += 20)
        QTest::qWait(20);
    return condition();
}

class SessionEnd : public MainWindowSession {
protected:
    JournalModel& journal() { return window->journal().journal(); }
    void measure() { ui().N9->trigger(); }
    // The two ways the student ends the program, each in a window of its own.
    struct Way {
        const char* name;
        std::function<void(TForm1&)> end;
    };
    static std::vector<Way> waysToEnd() {
        return {{"Файл › Выход", [](TForm1& w) { w.form().N13->trigger(); }},
                {"closing the window", [](TForm1& w) { w.close(); }}};
    }
    void newWindow() {
        window = std::make_unique<TForm1>(0u);
        window->show();
    }

    SaveAnswer m_saveAnswer = SaveAnswer::Cancel;
    std::vector<QString> m_saveQuestions;
    platform::ScopedService<platform::setSaveQuestionSink> m_saveQuestion{
        [this](const QString& text) {
            m_saveQuestions.push_back(text);
            return m_saveAnswer;
        }};
};

TEST_F(SessionEnd, WithoutUnsavedRowsTheProgramEndsWithoutAQuestion) {
    const std::pair<const char*, std::function<void()>> sessions[] = {
        {"no measurement", [] {}},
        {"rows saved",
         [this] {
             measure();
             m_answer = inDir("saved.csv");
             window->journal().saveCsv();
         }},
        {"rows cleared",
         [this] {
             measure();
             m_confirm = true;
             window->journal().clearJournal();
         }},
    };
    for (const Way& way : waysToEnd())
        for (const auto& [name, make] : sessions) {
            newWindow();
            make();
            m_saveQuestions.clear();
            EXPECT_TRUE(endsProgram([&] { way.end(*window); })) << way.name << ", " << name;
            EXPECT_TRUE(m_saveQuestions.empty()) << way.name << ", " << name;
        }
}

TEST_F(SessionEnd, UnsavedRowsAskWhetherToSaveTheJournal) {
    struct Case {
        const char* name;
        SaveAnswer answer;
        std::optional<QString> dialog; // the save dialog's answer, none for a cancel
        bool ends;
        bool saved;
        int messages; // a failed save says why
    };
    const Case cases[] = {
        {"save", SaveAnswer::Save, inDir("journal.csv"), true, true, 0},
        {"save, dialog cancelled", SaveAnswer::Save, std::nullopt, false, false, 0},
        {"save fails", SaveAnswer::Save, inDir("no folder/journal.csv"), false, false, 1},
        {"don't save", SaveAnswer::DontSave, inDir("journal.csv"), true, false, 0},
        {"cancel", SaveAnswer::Cancel, inDir("journal.csv"), false, false, 0},
    };
    for (const Way& way : waysToEnd())
        for (const Case& c : cases) {
            const std::string name = std::string(way.name) + ", " + c.name;
            QFile::remove(inDir("journal.csv"));
            newWindow();
            measure();
            measure();
            m_saveAnswer = c.answer;
            m_answer = c.dialog;
            m_saveQuestions.clear();
            m_dialogs = 0;
            messages.clear();

            EXPECT_EQ(endsProgram([&] { way.end(*window); }), c.ends) << name;
            ASSERT_EQ(m_saveQuestions.size(), 1u) << name;
            EXPECT_TRUE(m_saveQuestions[0].startsWith("Сохранить журнал?")) << name;
            EXPECT_EQ(m_dialogs, c.answer == SaveAnswer::Save ? 1 : 0) << name;
            EXPECT_EQ(QFileInfo::exists(inDir("journal.csv")), c.saved) << name;
            if (c.saved) {
                EXPECT_EQ(readAll(inDir("journal.csv")), journal().csv()) << name;
            }
            EXPECT_EQ(journal().hasUnsavedRows(), !c.saved) << name;
            EXPECT_EQ(messages.texts().size(), std::size_t(c.messages)) << name;
            // A program that goes on keeps its window.
            EXPECT_EQ(window->isVisible(), !c.ends) << name;
        }
}

class Recovery : public SessionEnd {
protected:
    void SetUp() override {
        SessionEnd::SetUp();
        window->keepRecoveryFile(inDir("state"));
    }
    QString recovery() const { return window->recoveryPath(); }
};

TEST_F(Recovery, EveryChangeOfTheJournalIsInTheFileAtOnce) {
    EXPECT_FALSE(QFileInfo::exists(recovery())) << "no rows, no file";
    measure();
    EXPECT_EQ(readAll(recovery()), journal().csv());
    measure();
    EXPECT_EQ(readAll(recovery()), journal().csv()) << "the second row";
    session::Series series;
    series.seed = 1;
    series.total = 12;
    journal().add(series);
    EXPECT_EQ(readAll(recovery()), journal().csv()) << "a series row";
    EXPECT_TRUE(readAll(recovery()).contains("Серия: Pлт(H)"));

    // The student's name is written once the typing pauses.
    window->journal().form().studentEdit->setText("Иванова");
    EXPECT_TRUE(soon([&] { return readAll(recovery()) == journal().csv(); }));
    EXPECT_TRUE(readAll(recovery()).contains("Иванова"));

    m_confirm = true;
    window->journal().clearJournal();
    EXPECT_FALSE(QFileInfo::exists(recovery())) << "a cleared journal has nothing to recover";
    measure();
    EXPECT_EQ(readAll(recovery()), journal().csv()) << "a row after the clearing";
}

TEST_F(Recovery, AQuitRemovesTheFileAndAnEndRequestKeepsItUpToDate) {
    measure();
    m_saveAnswer = SaveAnswer::Cancel;
    EXPECT_FALSE(endsProgram([&] { ui().N13->trigger(); }));
    EXPECT_TRUE(QFileInfo::exists(recovery())) << "a program that goes on keeps its file";
    const QString path = recovery();
    // A name typed just before is not written back once the file has gone.
    window->journal().form().studentEdit->setText("Иванова");
    m_saveAnswer = SaveAnswer::DontSave;
    EXPECT_TRUE(endsProgram([&] { ui().N13->trigger(); }));
    EXPECT_FALSE(QFileInfo::exists(path));
    QTest::qWait(700);
    EXPECT_FALSE(QFileInfo::exists(path));

    // A logout: the name just typed is in the file, and the file stays for the next start.
    newWindow();
    window->keepRecoveryFile(inDir("state"));
    measure();
    window->journal().form().groupEdit->setText("РЭ-21");
    m_saveQuestions.clear();
    EXPECT_TRUE(endsProgram([&] { window->endOnRequest(); }));
    EXPECT_TRUE(m_saveQuestions.empty()) << "the logout asked nothing";
    EXPECT_TRUE(readAll(recovery()).contains("РЭ-21"));
    EXPECT_EQ(readAll(recovery()), journal().csv());
}

TEST_F(Recovery, AFileThatCannotBeWrittenIsToldOnce) {
    QFile plain(inDir("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    newWindow();
    window->keepRecoveryFile(inDir("plain/state"));
    measure();
    measure();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].startsWith("Не удаётся записать файл восстановления"));
    EXPECT_EQ(journal().rowCount(), 2) << "the session goes on";

    // A folder that goes while the program runs is not told of at a logout: nothing may hold
    // it up.
    messages.clear();
    newWindow();
    window->keepRecoveryFile(inDir("gone"));
    measure();
    ASSERT_TRUE(QDir(inDir("gone")).removeRecursively());
    EXPECT_TRUE(endsProgram([&] { window->endOnRequest(); }));
    EXPECT_TRUE(messages.texts().empty());
}

// A session that ended without quitting (the window goes, the file stays, as after a kill) is
// offered at the next start; «Да» goes on with it where it stopped.
TEST_F(Recovery, TheNextStartRestoresASessionLeftBehind) {
    window->journal().setStudent("Иванова", "РЭ-21", 7);
    for (QAction* setup : {ui().N5, ui().N6, ui().N7}) {
        setup->trigger();
        measure();
    }
    const QByteArray left = readAll(recovery());
    const QString leftPath = recovery();
    const QString when = QFileInfo(leftPath).lastModified().toString("dd.MM.yyyy HH:mm");
    // What the same session measures fourth.
    ui().N6->trigger();
    measure();
    const detector::Measurement fourth = journal().measurements().back();
    window.reset();
    // The fourth row was not there when the program went.
    platform::writeFileAtomically(leftPath, left);
    QFile(leftPath).setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);

    window = std::make_unique<TForm1>(12345u);
    window->keepRecoveryFile(inDir("state"));
    m_confirm = true;
    window->offerLeftSessions(inDir("state"));
    EXPECT_EQ(m_questions, std::vector<QString>{"Восстановить сеанс от " + when + ", 3 строки?"});
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(journal().csv(), left) << "the rows, who made them and when, are back";
    EXPECT_EQ(window->seed(), 0u);
    EXPECT_TRUE(journal().hasUnsavedRows()) << "no file the student chose holds them";
    EXPECT_FALSE(QFileInfo::exists(leftPath));
    EXPECT_EQ(readAll(recovery()), left) << "this session's own file holds them now";

    ui().N6->trigger();
    measure();
    EXPECT_EQ(journal().measurements().back(), fourth);
    EXPECT_EQ(journal().rowCount(), 4);
}

TEST_F(Recovery, ASessionNotWantedGoesAndOneThatDoesNotReopenIsKeptAside) {
    measure();
    const QString refused = recovery();
    window.reset();
    // A row whose reading is not what its seed and position give does not replay.
    newWindow();
    window->keepRecoveryFile(inDir("state"));
    measure();
    const QString changed = recovery();
    QByteArray bytes = readAll(changed);
    const QByteArray reading = journal().index(0, JournalModel::Recorder).data().toByteArray();
    bytes.replace(";" + reading + ";", ";1,00;");
    window.reset();
    platform::writeFileAtomically(changed, bytes);
    const QString unreadable = inDir("state/recovery-1-1.csv");
    platform::writeFileAtomically(unreadable, "not a journal");

    // A copy that is still running keeps its file: it is not offered.
    auto running = std::make_unique<TForm1>(3u);
    running->keepRecoveryFile(inDir("state"));
    running->form().N9->trigger();

    newWindow();
    m_confirm = false;
    window->offerLeftSessions(inDir("state"));
    EXPECT_EQ(m_questions.size(), 1u) << "only the session that reopens is offered";
    EXPECT_TRUE(m_questions[0].endsWith(", 1 строку?"));
    EXPECT_FALSE(QFileInfo::exists(refused));
    EXPECT_EQ(journal().rowCount(), 0);
    ASSERT_EQ(messages.texts().size(), 2u);
    for (const QString& text : messages.texts())
        EXPECT_TRUE(text.startsWith("Сеанс от ")) << text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(changed));
    EXPECT_FALSE(QFileInfo::exists(unreadable));
    const QStringList aside =
        QDir(inDir("state")).entryList({"recovery-unreadable-*.csv"}, QDir::Files, QDir::Name);
    ASSERT_EQ(aside.size(), 2);
    QList<QByteArray> kept{readAll(inDir("state/" + aside[0])),
                           readAll(inDir("state/" + aside[1]))};
    EXPECT_TRUE(kept.contains(bytes));
    EXPECT_TRUE(kept.contains("not a journal"));
    EXPECT_TRUE(QFileInfo::exists(running->recoveryPath()));

    // Offered once: the next start finds nothing.
    m_questions.clear();
    messages.clear();
    newWindow();
    window->offerLeftSessions(inDir("state"));
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(messages.texts().empty());
}

// How long the file takes for a long session, as every new row writes it: printed, not judged,
// since the machine decides it.
TEST(RecoveryFiles, WritingTwoThousandRowsTakes) {
    QTemporaryDir dir;
    JournalModel rows;
    for (int i = 0; i < 2000; ++i) {
        const bool variance = i % 3 == 0;
        const detector::Setup setup =
            variance ? detector::Setup::Variance
                     : (i % 3 == 1 ? detector::Setup::FalseAlarm : detector::Setup::Detection);
        rows.add(detector::Measurement{
            setup,
            1.0 + i % 7,
            25.0 + i % 50,
            {variance ? 98.5 + i % 5 : 0.0, variance ? 1 : 1000, variance ? 0 : 5 + i % 40},
            std::uint64_t(i) * 2400000});
    }
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = rows.csv();
    const qint64 csvTime = timer.nsecsElapsed();
    platform::writeFileAtomically(dir.filePath("long.csv"), bytes);
    const qint64 total = timer.nsecsElapsed();
    std::printf("2000 rows, %lld bytes: the CSV in %.1f ms, written in %.1f ms\n",
                static_cast<long long>(bytes.size()), csvTime / 1e6, total / 1e6);
    EXPECT_EQ(readAll(dir.filePath("long.csv")), bytes);
}

TEST(RecoveryFiles, OnlyFilesOfProgramsNoLongerRunningAreLeftBehind) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("state");
    RecoveryFile live(folder);
    live.write("live session");
    // However long ago its program last wrote the file and took the lock.
    QFile lock(live.path().chopped(4) + ".lock");
    ASSERT_TRUE(lock.exists());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
    lock.close();

    // Two left by programs that were killed: the lock went with them, or was never made.
    const auto leave = [&](const QString& name, const QByteArray& bytes, int daysAgo) {
        const QString path = QDir(folder).filePath(name);
        platform::writeFileAtomically(path, bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                         QFileDevice::FileModificationTime);
    };
    leave("recovery-11-100.csv", "older", 2);
    leave("recovery-12-200.csv", "newer", 1);
    leave("recovery-unreadable-2024-01-01_10-00-00.csv", "set aside", 3);
    leave("notes.csv", "not ours", 3);

    auto left = RecoveryFile::leftBehind(folder);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(QFileInfo(left[0]->path()).fileName(), "recovery-12-200.csv");
    EXPECT_EQ(QFileInfo(left[1]->path()).fileName(), "recovery-11-100.csv");
    EXPECT_TRUE(RecoveryFile::leftBehind(folder).empty())
        << "a file being offered is not offered by a second copy at the same time";

    left[0]->remove();
    const QString aside = left[1]->setAside();
    EXPECT_EQ(QFileInfo(aside).fileName(),
              "recovery-unreadable-" + left[1]->written().toString("yyyy-MM-dd_HH-mm-ss") + ".csv");
    EXPECT_EQ(readAll(aside), "older");
    left.clear();
    EXPECT_TRUE(RecoveryFile::leftBehind(folder).empty());
    EXPECT_EQ(readAll(live.path()), "live session");
    EXPECT_TRUE(QFileInfo::exists(live.path().chopped(4) + ".lock"));
}

// A copy killed before its first row leaves a lock and no file: the next start clears it away,
// and keeps the lock of a copy that runs.
TEST(RecoveryFiles, LocksOfCopiesGoneWithoutAFileAreClearedAway) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("state");
    RecoveryFile live(folder);
    const QString liveLock = live.path().chopped(4) + ".lock";
    QString goneLock;
    {
        RecoveryFile gone(folder);
        goneLock = gone.path().chopped(4) + ".lock";
    }
    // What a killed copy leaves: its lock, with no one holding it.
    QFile lock(goneLock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999999\ndetector-lab\n\n");
    lock.close();
    ASSERT_TRUE(QFileInfo::exists(liveLock));

    EXPECT_TRUE(RecoveryFile::leftBehind(folder).empty());
    EXPECT_FALSE(QFileInfo::exists(goneLock));
    EXPECT_TRUE(QFileInfo::exists(liveLock));
}

} // namespace
