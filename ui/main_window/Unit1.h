// The main window: setup selection, the entry fields for K and H, the schematic of the chosen
// setup, the instruments' displays and the commands of both menus.
#pragma once

#include "analysis_window/analysis_window.h"
#include "journal_window/journal_window.h"
#include "manual_window/manual_window.h"
#include "model/detector_model.h"
#include "model/measure_path.h"
#include "model/setup.h"
#include "recovery_file.h"
#include "report/report_dialog.h"
#include "session/session.h"
#include "ui_Unit1.h"
#include "verify_window/verify_window.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    using CFilter = detector::CFilter;

    // Seeds the model from the clock, or with the given seed where one is given (--seed, tests);
    // the model measures on the given path, by default the best this processor runs.
    explicit TForm1(std::optional<std::uint32_t> seed = std::nullopt,
                    detector::MeasurePath path = detector::bestMeasurePath());
    ~TForm1() override;

    Ui::TForm1& form() { return ui; }
    QMenu& popupMenu() { return PopupMenu1; }
    detector::DetectorModel& model() { return *m_model; }
    // The generator's seed of this session, whether it came from the clock or was given.
    std::uint32_t seed() const { return m_seed; }
    JournalWindow& journal() { return m_journal; }
    // The analysis window, made the first time it is asked for.
    AnalysisWindow& analysis();
    // The lab manual's window, made the first time it is asked for.
    ManualWindow& manual();
    // The student's variant number in this session, none until it is given: the journal's
    // field «Вариант» holds it, so that the manual and the journal show the same.
    std::optional<int> variant() const { return m_journal.journal().variant(); }
    void setVariant(int number) { m_journal.setVariant(number); }
    // Sets the bench, or the analysis window's curve page, up as a task of the manual asks.
    void applyTask(const detector::analysis::TaskSettings& settings);
    // The window that checks handed-in journals, made the first time it is asked for.
    VerifyWindow& verifyWindow();

    void EditFloat1Exit();
    void ComboBox1Change();
    void Button2Click();
    void EditFloat2Exit();
    void N1Click();
    void N2Click();
    void N13Click();
    void N6Click();
    void N5Click();
    void N7Click();
    void FormCreate();
    void openJournal();
    void openAnalysis();
    // The report dialog, made the first time it is asked for and kept, with its conclusions,
    // for the session.
    ReportDialog& report();
    void openReport();
    // What the report says of the session: who made it and the variant, as the journal holds them.
    ReportSession reportSession() const;
    void openManual();
    void showAbout();
    void openVerify();
    // «Открыть…» in the journal window (Ctrl+O): asks first while the journal has rows, then
    // goes on with the session of the journal file chosen in the open dialog.
    void openJournalFile();
    // Reads the journal at the path and goes on with its session; a file that cannot be reopened
    // gets one message naming why. True when the session is the file's now.
    bool openJournalAt(const QString& path);
    // A session read back from a journal file goes on in this window: its seed, who made it, its
    // rows in the journal, the generator where its last bench row left it, and the analysis
    // window's runs numbered on after its last.
    void continueSession(session::Session session);

    // Whether the session may end: when the journal holds rows that no file has, asks whether
    // to save it first. False keeps the program running: «Отмена», or a save that did not
    // happen (a cancelled dialog, a failed write, which the student has been told of).
    bool mayQuit();
    // From now on keeps the session in a recovery file of its own in the folder (made when
    // missing), written after every change of the journal, removed when the program quits.
    void keepRecoveryFile(const QString& folder);
    // Offers to restore the sessions that copies of the program which did not quit left in the
    // folder, newest first, until one is restored: «Да» goes on with it here, «Нет» removes its
    // file. A file that does not reopen is told of and set aside under a name not offered again.
    void offerLeftSessions(const QString& folder);
    // The path of the session's recovery file, empty while none is kept.
    QString recoveryPath() const;
    // The system asks the program to end (a logout): the session is written to its recovery
    // file, which stays for the next start, and the program ends without a question.
    void endOnRequest();

protected:
    void showEvent(QShowEvent* event) override;
    // Sees the shortcuts of «Выполнить измерение» before the item triggers.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectHandlers();
    bool commitFieldBeingEdited();
    void loadPictures();
    void centreOnScreen();
    void selectSetup(detector::Setup setup);
    void clearDisplays();
    void showReading(detector::Setup setup, const detector::Reading& reading);
    // The schematic of a setup, and of the setup chosen in the list (none when none is).
    platform::PictureBox* schematicOf(detector::Setup setup) const;
    platform::PictureBox* currentPicture() const;
    void applyBenchTask(const detector::analysis::BenchTask& task);
    void applyCurveTask(const detector::analysis::CurveTask& task);
    // Ends the event loop; a quit the student asked for removes the recovery file.
    void quitProgram(bool keepRecovery);
    void writeRecoveryFile();

    Ui::TForm1 ui;
    QMenu PopupMenu1;
    JournalWindow m_journal{this};
    // Made when first opened, so that the main window starts as fast as before.
    std::unique_ptr<AnalysisWindow> m_analysis;
    std::unique_ptr<ManualWindow> m_manual;
    std::unique_ptr<ReportDialog> m_report;
    std::unique_ptr<VerifyWindow> m_verify;
    std::uint32_t m_seed = 0;
    std::optional<detector::DetectorModel> m_model;
    // The generator's steps since seeding: where the next measurement starts.
    std::uint64_t m_position = 0;
    // The analysis runs a session read back from a file had made before it went on here.
    std::uint32_t m_runsBefore = 0;
    // Watches the splash without owning it: it frees itself when it closes.
    QPointer<QWidget> m_splash;
    std::unique_ptr<RecoveryFile> m_recovery;
    // A change of the student's name is written once the typing pauses, not at every key.
    QTimer m_recoveryDelay;
    // The student has been told once that the recovery file cannot be written.
    bool m_recoveryFailureShown = false;
    // The program is ending: closing the window asks nothing more.
    bool m_quitting = false;
};
