// Nothing the student did is lost when the program ends: the question whether to save the
// journal.
#include "Unit1.h"
#include "main_window_fixture.h"
#include "save_question.h"
#include "seam.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using platform::SaveAnswer;

// Runs the action inside the event loop, as the menu and the window's frame run theirs, and says
// whether it asked the program to end.
bool endsProgram(const std::function<void()>& action) {
    // QuitSeen watches every event that passes through the application; seen latches once a Quit
    // event goes by, and returning false lets each event still reach its receiver.
    struct QuitSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Quit;
            return false;
        }
    } quit;
    // The filter goes in before the loop starts, so a quit the action asks for is caught. It comes
    // out after exec returns, because quit is a local that ends with this call.
    QCoreApplication::instance()->installEventFilter(&quit);
    // A zero-delay timer runs the action only once exec has started the loop, as the menu and the
    // frame would. The exit that follows makes exec return whether or not the action asked to end.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        action();
        QCoreApplication::exit();
    });
    QCoreApplication::exec();
    QCoreApplication::instance()->removeEventFilter(&quit);
    return quit.seen;
}

// SessionEnd gives each case a window of its own through newWindow. Every save question the
// program asks is routed through m_saveQuestion.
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
        // Assigning the new window destroys the previous case's window.
        window = std::make_unique<TForm1>(0u);
        window->show();
    }

    SaveAnswer m_saveAnswer = SaveAnswer::Cancel;
    std::vector<QString> m_saveQuestions;
    // The sink records each question's text in m_saveQuestions and returns m_saveAnswer as the
    // student's choice, which is Cancel unless a case sets it.
    platform::ScopedService<platform::setSaveQuestionSink> m_saveQuestion{
        [this](const QString& text) {
            m_saveQuestions.push_back(text);
            return m_saveAnswer;
        }};
};

// Three sessions with nothing unsaved, each ended in both ways: all six must end the program and
// ask nothing.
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
            // Cleared after make, so only questions asked while ending are counted.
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
    // In "save fails", the dialog names a path in a folder that does not exist. The write fails,
    // one message says why, the program stays open and the rows stay unsaved.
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
            // Removed before each case, so the existence check sees only this case's save.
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
            // The save dialog opens only when the student answers Save; Don't save and Cancel
            // never reach it.
            EXPECT_EQ(m_dialogs, c.answer == SaveAnswer::Save ? 1 : 0) << name;
            EXPECT_EQ(QFileInfo::exists(inDir("journal.csv")), c.saved) << name;
            if (c.saved) {
                EXPECT_EQ(readAll(inDir("journal.csv")), journal().csv()) << name;
            }
            // The rows count as saved only when the file was written; a cancel, a refusal or a
            // failure leaves them unsaved.
            EXPECT_EQ(journal().hasUnsavedRows(), !c.saved) << name;
            EXPECT_EQ(messages.texts().size(), std::size_t(c.messages)) << name;
            // A program that goes on keeps its window.
            EXPECT_EQ(window->isVisible(), !c.ends) << name;
        }
}

} // namespace
