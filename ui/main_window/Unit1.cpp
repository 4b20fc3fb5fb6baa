#include "Unit1.h"

#include "Comfun.h"
#include "HelloUnit.h"
#include "arguments/command_arguments.h"
#include "journal_check/handed_in_file.h"
#include "journal_check/reopen.h"
#include "manual_window/about.h"
#include "model/generator_position.h"
#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/jpeg_picture.h"
#include "platform/message_box.h"
#include "platform/open_dialog.h"
#include "platform/question_box.h"
#include "platform/save_question.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

namespace {

QImage schematic(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::PictureError("Нет рисунка " + resource.toStdString());
    return platform::decodeJpeg(file.readAll());
}

} // namespace

TForm1::TForm1(std::optional<std::uint32_t> seed, detector::MeasurePath path) {
    ui.setupUi(this);
    for (QAction* item : {ui.N1, ui.N2, ui.N14, ui.N15, ui.N16, ui.N17, ui.N18, ui.N19})
        PopupMenu1.addAction(item);
    for (auto* picture : {ui.Image1, ui.Image2, ui.Image3})
        picture->setPopupMenu(&PopupMenu1);
    loadPictures();
    connectHandlers();
    resize(784, 544 + ui.MainMenu1->sizeHint().height());
    centreOnScreen();
    ui.EditFloat1->setFocus();

    m_seed = seed ? *seed : detector::clockSeed();
    m_model.emplace(m_seed, path);
    m_journal.setSeed(m_seed);

    // The splash is painted at once: the event loop that would paint it has not started yet.
    auto* splash = new THelloForm(this);
    splash->show();
    splash->repaint();
    m_splash = splash;

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::loadPictures() {
    ui.Image1->setPicture(schematic(QStringLiteral(":/resources/Image1.jpg")));
    ui.Image2->setPicture(schematic(QStringLiteral(":/resources/Image2.jpg")));
    ui.Image3->setPicture(schematic(QStringLiteral(":/resources/Image3.jpg")));
}

void TForm1::connectHandlers() {
    // Each handler reports its own failure, before it could unwind through Qt's signal code.
    const auto guard = [this](void (TForm1::*handler)()) {
        return platform::guarded(this, handler);
    };
    connect(ui.ComboBox1, &QComboBox::activated, this, guard(&TForm1::ComboBox1Change));
    connect(ui.Button2, &QPushButton::clicked, this, guard(&TForm1::Button2Click));
    // F5 and Ctrl+Enter measure from anywhere in the window as the menu's item does, but first
    // commit the field being edited (eventFilter): the keys measure what the fields show.
    ui.N9->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                         QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    ui.N9->installEventFilter(this);
    connect(ui.N9, &QAction::triggered, this, guard(&TForm1::Button2Click));
    connect(ui.N19, &QAction::triggered, this, guard(&TForm1::Button2Click));
    connect(ui.EditFloat1, &TEditFloat::OnExit, this, guard(&TForm1::EditFloat1Exit));
    connect(ui.EditFloat2, &TEditFloat::OnExit, this, guard(&TForm1::EditFloat2Exit));
    connect(ui.N10, &QAction::triggered, this, guard(&TForm1::N1Click));
    connect(ui.N1, &QAction::triggered, this, guard(&TForm1::N1Click));
    connect(ui.N11, &QAction::triggered, this, guard(&TForm1::N2Click));
    connect(ui.N2, &QAction::triggered, this, guard(&TForm1::N2Click));
    connect(ui.N13, &QAction::triggered, this, guard(&TForm1::N13Click));
    connect(ui.N5, &QAction::triggered, this, guard(&TForm1::N5Click));
    connect(ui.N15, &QAction::triggered, this, guard(&TForm1::N5Click));
    connect(ui.N6, &QAction::triggered, this, guard(&TForm1::N6Click));
    connect(ui.N16, &QAction::triggered, this, guard(&TForm1::N6Click));
    connect(ui.N7, &QAction::triggered, this, guard(&TForm1::N7Click));
    connect(ui.N17, &QAction::triggered, this, guard(&TForm1::N7Click));
    connect(ui.N21, &QAction::triggered, this, guard(&TForm1::openJournal));
    connect(ui.N22, &QAction::triggered, this, guard(&TForm1::openAnalysis));
    connect(ui.N24, &QAction::triggered, this, guard(&TForm1::openReport));
    connect(&m_journal, &JournalWindow::reportRequested, this, guard(&TForm1::openReport));
    connect(ui.helpManual, &QAction::triggered, this, guard(&TForm1::openManual));
    connect(ui.helpAbout, &QAction::triggered, this, guard(&TForm1::showAbout));
    connect(ui.N23, &QAction::triggered, this, guard(&TForm1::openVerify));
    connect(&m_journal, &JournalWindow::openRequested, this, guard(&TForm1::openJournalFile));
}

void TForm1::centreOnScreen() {
    const QRect area = platform::availableScreenArea(*this);
    if (area.isValid())
        move(area.center() - frameGeometry().center() + pos());
}

void TForm1::FormCreate() {
    const QSize screen = platform::screenSize();
    if (screen.width() <= 800 || screen.height() <= 600)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::clearDisplays() {
    ui.StaticText3->setText(QStringLiteral("0"));
    ui.StaticText2->setText(QStringLiteral("0"));
    ui.StaticText1->setText(QStringLiteral("0"));
}

void TForm1::ComboBox1Change() {
    using detector::Setup;
    if (const std::optional<Setup> setup = detector::setupAt(ui.ComboBox1->currentIndex())) {
        for (const Setup each : detector::kSetupList)
            schematicOf(each)->setVisible(each == *setup);
        ui.N5->setChecked(*setup == Setup::Variance);
        ui.N6->setChecked(*setup == Setup::FalseAlarm);
        ui.N7->setChecked(*setup == Setup::Detection);
        ui.N15->setChecked(*setup == Setup::Variance);
        ui.N16->setChecked(*setup == Setup::FalseAlarm);
        ui.N17->setChecked(*setup == Setup::Detection);
    }
    clearDisplays();
}

void TForm1::selectSetup(detector::Setup setup) {
    // Setting the index from the program raises no change of its own: the handler runs once.
    ui.ComboBox1->setCurrentIndex(detector::setupIndex(setup));
    ComboBox1Change();
}

void TForm1::N5Click() {
    selectSetup(detector::Setup::Variance);
}

void TForm1::N6Click() {
    selectSetup(detector::Setup::FalseAlarm);
}

void TForm1::N7Click() {
    selectSetup(detector::Setup::Detection);
}

void TForm1::N13Click() {
    if (mayQuit())
        quitProgram(false);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager to honour stay-on-top, the window shown last would cover it.
    if (m_splash)
        m_splash->raise();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The event loop's end closes the window once more.
    if (m_quitting) {
        event->accept();
        return;
    }
    if (!mayQuit()) {
        event->ignore();
        return;
    }
    // Closing the main window ends the program, even while the splash is still up.
    event->accept();
    quitProgram(false);
}

bool TForm1::mayQuit() {
    JournalModel& journal = m_journal.journal();
    if (!journal.hasUnsavedRows())
        return true;
    switch (platform::askToSave(QStringLiteral("Сохранить журнал?\nВ журнале есть измерения, "
                                               "которые ещё не сохранены в файл."))) {
    case platform::SaveAnswer::Save:
        // The journal's own save, dialog and all; it marks the rows saved once the file is
        // written, and a failure is told here and keeps the program.
        platform::runHandler([&] { m_journal.saveCsv(); });
        return !journal.hasUnsavedRows();
    case platform::SaveAnswer::DontSave:
        return true;
    case platform::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void TForm1::quitProgram(bool keepRecovery) {
    m_quitting = true;
    m_recoveryDelay.stop();
    // Gone for good: nothing that still happens on the way out may write the file again.
    if (m_recovery && !keepRecovery) {
        m_recovery->remove();
        m_recovery.reset();
    }
    QCoreApplication::quit();
}

void TForm1::endOnRequest() {
    m_recoveryDelay.stop();
    // No message box may hold up a logout: a file that cannot be written is not told of now.
    m_recoveryFailureShown = true;
    writeRecoveryFile();
    quitProgram(true);
}

void TForm1::keepRecoveryFile(const QString& folder) {
    m_recovery = std::make_unique<RecoveryFile>(folder);
    JournalModel& journal = m_journal.journal();
    // A new row and a cleared or restored journal are written at once: a crash a moment later
    // must find them.
    const auto now = [this] { platform::runHandler([this] { writeRecoveryFile(); }); };
    connect(&journal, &QAbstractItemModel::rowsInserted, this, now);
    connect(&journal, &QAbstractItemModel::modelReset, this, now);
    m_recoveryDelay.setSingleShot(true);
    m_recoveryDelay.setInterval(500);
    connect(&journal, &QAbstractItemModel::dataChanged, &m_recoveryDelay,
            qOverload<>(&QTimer::start));
    connect(&m_recoveryDelay, &QTimer::timeout, this, now);
    writeRecoveryFile();
}

QString TForm1::recoveryPath() const {
    return m_recovery ? m_recovery->path() : QString();
}

// The journal's own CSV, so that the student can also open it by hand; a journal without rows
// has nothing to recover.
void TForm1::writeRecoveryFile() {
    if (!m_recovery)
        return;
    const JournalModel& journal = m_journal.journal();
    if (journal.rowCount() == 0) {
        m_recovery->remove();
        return;
    }
    try {
        m_recovery->write(journal.csv());
    } catch (const platform::FileWriteError& error) {
        // Said once: the session goes on, and saving the journal still works elsewhere.
        if (std::exchange(m_recoveryFailureShown, true))
            return;
        platform::showMessage(
            QStringLiteral("Не удаётся записать файл восстановления сеанса %1:\n%2\nЕсли "
                           "программа завершится со сбоем, несохранённые измерения пропадут.")
                .arg(m_recovery->path(), error.reason()));
    }
}

// A shortcut reaches its item as a shortcut event, which a click on the item never is: the
// menu itself still measures with the values last committed, as it always has.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.N9 && event->type() == QEvent::Shortcut) {
        bool measure = false;
        platform::runHandler([&] { measure = commitFieldBeingEdited(); });
        // Taken here, the event never triggers the item: nothing is measured.
        return !measure;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Commits the field that has the keyboard focus exactly as leaving it would, message and all.
// False when its text was no number: the field has said so, and the value it then corrected to
// or kept is not one the student asked to measure with.
bool TForm1::commitFieldBeingEdited() {
    const QWidget* editing = QApplication::focusWidget();
    if (editing == ui.EditFloat1) {
        const bool number = ui.EditFloat1->holdsNumber();
        EditFloat1Exit();
        return number;
    }
    if (editing == ui.EditFloat2) {
        const bool number = ui.EditFloat2->holdsNumber();
        EditFloat2Exit();
        return number;
    }
    return true;
}

void TForm1::EditFloat1Exit() {
    ui.EditFloat1->GetModify();
    m_model->FGain = ui.EditFloat1->Val();
}

void TForm1::EditFloat2Exit() {
    ui.EditFloat2->GetModify();
    m_model->FThreshold = ui.EditFloat2->Val();
}

void TForm1::Button2Click() {
    platform::setScreenCursor(platform::ScreenCursor::HourGlass);
    // The default cursor comes back on every way out, an exception included.
    struct CursorRestorer {
        ~CursorRestorer() { platform::setScreenCursor(platform::ScreenCursor::Default); }
    } restorer;

    clearDisplays();
    detector::DetectorModel& model = *m_model;
    // The fields' committed values, given to the model whatever the setup list holds.
    const detector::Settings settings{ui.EditFloat1->Val(), ui.EditFloat2->Val()};
    model.use(settings);
    if (const std::optional<detector::Setup> setup =
            detector::setupAt(ui.ComboBox1->currentIndex())) {
        const std::uint64_t position = m_position;
        const detector::Reading reading = detector::measure(model, *setup, settings);
        m_position += detector::measurementSteps(model, *setup);
        showReading(*setup, reading);
        // The journal gets K and H as the model used them.
        m_journal.journal().add({*setup, settings.gain, settings.threshold, reading, position});
    }
}

void TForm1::showReading(detector::Setup setup, const detector::Reading& reading) {
    const ReadingTexts shown = readingTexts(setup, reading);
    ui.StaticText3->setText(shown.recorder);
    ui.StaticText2->setText(shown.trials);
    ui.StaticText1->setText(shown.counter);
}

// The journal keeps clear of the band with the setup list, the measure button and the fields.
void TForm1::openJournal() {
    m_journal.open(QRect(ui.Panel1->mapToGlobal(QPoint(0, 0)), ui.Panel1->size()));
}

AnalysisWindow& TForm1::analysis() {
    if (!m_analysis) {
        m_analysis = std::make_unique<AnalysisWindow>(m_model->measurePath(), this);
        m_analysis->setSessionSeed(m_seed, m_runsBefore);
        m_analysis->measuredPage().showJournal(m_journal.journal(), m_journal.journal().record());
        connect(m_analysis.get(), &AnalysisWindow::seriesCompleted, this,
                [this](const std::vector<session::Series>& series) {
                    for (const session::Series& s : series)
                        m_journal.journal().add(s);
                });
    }
    return *m_analysis;
}

// The analysis window starts from the K and H of the main window each time it is opened.
void TForm1::openAnalysis() {
    analysis().open(ui.EditFloat1->Val(), ui.EditFloat2->Val());
}

ReportDialog& TForm1::report() {
    if (!m_report)
        m_report = std::make_unique<ReportDialog>(
            [this] {
                ReportContent content;
                content.session = reportSession();
                content.date = QDate::currentDate();
                content.journal = &m_journal.journal().record();
                if (m_analysis)
                    content.analysisFigures = m_analysis->reportFigures();
                return content;
            },
            this);
    return *m_report;
}

ReportSession TForm1::reportSession() const {
    const JournalModel& journal = m_journal.journal();
    return {journal.student(), journal.group(), journal.variant(), m_seed};
}

void TForm1::openReport() {
    report().open();
}

ManualWindow& TForm1::manual() {
    if (!m_manual)
        m_manual = std::make_unique<ManualWindow>(
            ManualWindow::Session{[this] { return variant(); },
                                  [this](int number) { setVariant(number); },
                                  [this](const detector::analysis::TaskSettings& task) { applyTask(task); }},
            this);
    return *m_manual;
}

void TForm1::openManual() {
    manual().open();
}

void TForm1::showAbout() {
    platform::showMessage(aboutText(m_seed, QCoreApplication::applicationDirPath()));
}

void TForm1::applyTask(const detector::analysis::TaskSettings& settings) {
    if (const auto* bench = std::get_if<detector::analysis::BenchTask>(&settings))
        applyBenchTask(*bench);
    else
        applyCurveTask(std::get<detector::analysis::CurveTask>(settings));
}

// As the student would: the setup from the list, K and H typed into the fields and left.
void TForm1::applyBenchTask(const detector::analysis::BenchTask& task) {
    selectSetup(task.setup);
    ui.EditFloat1->SetVal(task.gain);
    EditFloat1Exit();
    if (task.threshold) {
        ui.EditFloat2->SetVal(*task.threshold);
        EditFloat2Exit();
    }
    raise();
    activateWindow();
    ui.Button2->setFocus();
}

void TForm1::applyCurveTask(const detector::analysis::CurveTask& task) {
    const bool overSignalToNoise = task.curve == detector::analysis::CurveTask::Curve::DetectionAtFalseAlarm;
    CurvePage::Settings settings;
    settings.kind = task.curve == detector::analysis::CurveTask::Curve::Roc ? charts::CurveKind::Roc
                    : overSignalToNoise                 ? charts::CurveKind::DetectionAtFalseAlarm
                                        : charts::CurveKind::FalseAlarmOverThreshold;
    settings.gain = task.gain;
    const detector::analysis::SweptRange& swept = overSignalToNoise ? task.gains : task.thresholds;
    settings.from = swept.from;
    settings.to = swept.to;
    settings.step = swept.step;
    settings.moreGains = task.moreGains;
    settings.runs = task.runs;
    if (overSignalToNoise)
        settings.falseAlarm = task.falseAlarm;
    AnalysisWindow& window = analysis();
    window.curvePage().prepare(settings);
    window.form().tabs->setCurrentWidget(&window.curvePage());
    window.open();
}

platform::PictureBox* TForm1::schematicOf(detector::Setup setup) const {
    switch (setup) {
    case detector::Setup::Variance:
        return ui.Image1;
    case detector::Setup::FalseAlarm:
        return ui.Image3;
    case detector::Setup::Detection:
        return ui.Image2;
    }
    return nullptr;
}

VerifyWindow& TForm1::verifyWindow() {
    if (!m_verify)
        m_verify = std::make_unique<VerifyWindow>(this);
    return *m_verify;
}

void TForm1::openVerify() {
    verifyWindow().open();
}

platform::PictureBox* TForm1::currentPicture() const {
    const std::optional<detector::Setup> setup = detector::setupAt(ui.ComboBox1->currentIndex());
    return setup ? schematicOf(*setup) : nullptr;
}

void TForm1::N1Click() {
    if (const platform::PictureBox* picture = currentPicture())
        platform::copyImageToClipboard(picture->picture());
}

void TForm1::N2Click() {
    if (const platform::PictureBox* picture = currentPicture())
        SaveImageAsBitmap(*picture);
}

void TForm1::openJournalFile() {
    JournalModel& journal = m_journal.journal();
    if (journal.rowCount() > 0 &&
        !platform::askYesNo(journal.hasUnsavedRows()
                                ? QStringLiteral("Открыть журнал из файла? Строки этого сеанса, "
                                                 "не сохранённые в файл, пропадут.")
                                : QStringLiteral("Открыть журнал из файла вместо этого?")))
        return;
    const QStringList chosen = platform::runOpenDialog(
        {QStringLiteral("Открыть журнал"), QStringLiteral("Журналы CSV (*.csv)"), false});
    if (!chosen.isEmpty())
        openJournalAt(chosen.front());
}

namespace {

// The session of the journal file, or why it cannot be reopened.
std::variant<session::Session, std::string> readSession(const QString& path,
                                                        detector::MeasurePath measurePath) {
    auto bytes = journal::readHandedInFile(path.toStdString());
    if (const auto* problem = std::get_if<journal::FileProblem>(&bytes))
        return problem->reason;
    auto reopened = journal::reopenJournal(std::get<std::string>(bytes),
                                           {arguments::workThreads(), measurePath});
    if (const auto* problem = std::get_if<journal::ReopenProblem>(&reopened))
        return problem->reason;
    return std::get<session::Session>(std::move(reopened));
}

} // namespace

bool TForm1::openJournalAt(const QString& path) {
    // Opened at the start (--journal), its message must not hide under the splash.
    if (m_splash)
        m_splash->close();
    platform::setScreenCursor(platform::ScreenCursor::HourGlass);
    auto read = readSession(path, m_model->measurePath());
    platform::setScreenCursor(platform::ScreenCursor::Default);
    if (const auto* problem = std::get_if<std::string>(&read)) {
        platform::showMessage(
            QStringLiteral("Журнал «%1» не открыт: %2")
                .arg(QFileInfo(path).fileName(), QString::fromStdString(*problem)));
        return false;
    }
    continueSession(std::get<session::Session>(std::move(read)));
    return true;
}

void TForm1::continueSession(session::Session session) {
    m_seed = session.seed;
    const journal::Continuation after = journal::continuationOf(session);
    m_position = after.position;
    detector::startAt(*m_model, m_seed, m_position);
    m_runsBefore = after.runsMade;
    if (m_analysis)
        m_analysis->setSessionSeed(m_seed, m_runsBefore);
    const QString student = QString::fromStdString(session.student);
    const QString group = QString::fromStdString(session.group);
    const std::optional<int> variant = session.variant;
    m_journal.setSeed(m_seed);
    m_journal.journal().restore(std::move(session));
    m_journal.setStudent(student, group, variant);
}

void TForm1::offerLeftSessions(const QString& folder) {
    for (const auto& left : RecoveryFile::leftBehind(folder)) {
        // The question comes first; the splash would stay on top of it.
        if (m_splash)
            m_splash->close();
        const QString when = left->written().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        platform::setScreenCursor(platform::ScreenCursor::HourGlass);
        auto read = readSession(left->path(), m_model->measurePath());
        platform::setScreenCursor(platform::ScreenCursor::Default);
        if (const auto* problem = std::get_if<std::string>(&read)) {
            const QString aside = left->setAside();
            platform::showMessage(
                QStringLiteral("Сеанс от %1 не восстановлен: %2\nЕго файл сохранён как %3.")
                    .arg(when, QString::fromStdString(*problem), aside));
            continue;
        }
        session::Session& session = std::get<session::Session>(read);
        const std::size_t rows = session.entries.size() - session.firstShown;
        if (rows == 0 ||
            // Enter restores: «Нет» removes the only copy of the rows.
            !platform::askYesNo(
                QStringLiteral("Восстановить сеанс от %1, %2?").arg(when, rowsText(rows)),
                platform::DefaultAnswer::Yes)) {
            left->remove();
            continue;
        }
        continueSession(std::move(session));
        m_journal.journal().markUnsaved();
        // This session's own recovery file holds the rows now.
        writeRecoveryFile();
        left->remove();
        return;
    }
}
