/*
 * The main window of the detector exercise: it builds the form, shares one popup menu among three
 * schematic pictures and wires menu items and buttons to handlers wrapped by platform::guarded.
 * The combo box's index picks the setup, and that one index decides which picture shows, which
 * menu items are checked and which detector::Setup a measurement uses. A measurement copies K and
 * H from the two float fields into the model made in the constructor, measures, shows the reading
 * in three static texts and adds a row to the journal. The analysis and verify windows are made on
 * first use and kept.
 */
#include "Unit1.h"

#include "Comfun.h"
#include "HelloUnit.h"
#include "application.h"
#include "clipboard.h"
#include "jpeg_picture.h"
#include "screen.h"
#include "screen_cursor.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Reads the whole resource and decodes it as JPEG; a resource that cannot be opened throws
// PictureError instead of yielding an empty picture.
QImage schematic(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::PictureError("Нет рисунка " + resource.toStdString());
    return platform::decodeJpeg(file.readAll());
}

// The setup of an item of the setup list, in the list's order; none for no item.
std::optional<detector::Setup> setupAt(int index) {
    // The order must match the combo box's items; an index of -1 (nothing selected) or past the
    // end gives no setup, so Button2Click measures nothing.
    switch (index) {
    case 0:
        return detector::Setup::Variance;
    case 1:
        return detector::Setup::FalseAlarm;
    case 2:
        return detector::Setup::Detection;
    default:
        return std::nullopt;
    }
}

} // namespace

TForm1::TForm1(std::optional<std::uint32_t> seed, detector::MeasurePath path) {
    ui.setupUi(this);
    // The popup holds these same QAction objects, so a check mark or handler set on one shows in
    // both the main menu and the popup.
    for (QAction* item : {ui.N1, ui.N2, ui.N14, ui.N15, ui.N16, ui.N17, ui.N18, ui.N19})
        PopupMenu1.addAction(item);
    for (auto* picture : {ui.Image1, ui.Image2, ui.Image3})
        picture->setPopupMenu(&PopupMenu1);
    loadPictures();
    connectHandlers();
    // The menu bar's height is added so the area below it stays 784 × 544.
    resize(784, 544 + ui.MainMenu1->sizeHint().height());
    // Centred after the resize, since the centring uses the frame's final size.
    centreOnScreen();
    ui.EditFloat1->setFocus();

    // A given seed is used as it is, zero included; the same seed goes to the model and the
    // journal, so the journal records what the model draws from.
    m_seed = seed ? *seed : detector::clockSeed();
    // The handlers use m_model without checking it.
    m_model.emplace(m_seed, path);
    m_journal.setSeed(m_seed);

    // The splash is painted at once: the event loop that would paint it has not started yet.
    auto* splash = new THelloForm(this);
    splash->show();
    splash->repaint();
    m_splash = splash;

    // Runs last, so a maximised state applies over the size and position set above.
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
    connect(ui.N21, &QAction::triggered, this, guard(&TForm1::N21Click));
    connect(ui.N22, &QAction::triggered, this, guard(&TForm1::N22Click));
    connect(ui.N23, &QAction::triggered, this, guard(&TForm1::N23Click));
}

void TForm1::centreOnScreen() {
    // With no primary screen the window stays where it is; otherwise it moves by the gap between
    // the two centres.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
}

void TForm1::FormCreate() {
    const QSize screen = platform::screenSize();
    // Both limits are inclusive: an 800 × 600 screen or a 1280 × 600 one maximises the window, a
    // 1024 × 768 one does not.
    if (screen.width() <= 800 || screen.height() <= 600)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::clearDisplays() {
    ui.StaticText3->setText(QStringLiteral("0"));
    ui.StaticText2->setText(QStringLiteral("0"));
    ui.StaticText1->setText(QStringLiteral("0"));
}

void TForm1::ComboBox1Change() {
    const int index = ui.ComboBox1->currentIndex();
    // An index outside 0–2 leaves pictures and check marks as they were, but the displays are
    // still cleared below.
    if (index >= 0 && index <= 2) {
        ui.Image1->setVisible(index == 0);
        // Index 1 shows Image3 and index 2 shows Image2; currentPicture keeps the same pairing.
        ui.Image3->setVisible(index == 1);
        ui.Image2->setVisible(index == 2);
        ui.N5->setChecked(index == 0);
        ui.N6->setChecked(index == 1);
        ui.N7->setChecked(index == 2);
        ui.N15->setChecked(index == 0);
        ui.N16->setChecked(index == 1);
        ui.N17->setChecked(index == 2);
    }
    clearDisplays();
}

void TForm1::selectSetup(int index) {
    // Setting the index from the program raises no change of its own: the handler runs once.
    ui.ComboBox1->setCurrentIndex(index);
    ComboBox1Change();
}

void TForm1::N5Click() {
    selectSetup(0);
}

void TForm1::N6Click() {
    selectSetup(1);
}

void TForm1::N7Click() {
    selectSetup(2);
}

void TForm1::N13Click() {
    QCoreApplication::quit();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Without a window manager to honour stay-on-top, the window shown last would cover it.
    if (m_splash)
        m_splash->raise();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, even while the splash is still up.
    event->accept();
    QCoreApplication::quit();
}

void TForm1::EditFloat1Exit() {
    ui.EditFloat1->GetModify();
    // Leaving the field stores K in the model at once, without a measurement.
    m_model->FGain = ui.EditFloat1->Val();
}

void TForm1::EditFloat2Exit() {
    ui.EditFloat2->GetModify();
    m_model->FThreshold = ui.EditFloat2->Val();
}

void TForm1::Button2Click() {
    // Set before any work so the hourglass shows for the whole measurement.
    platform::setScreenCursor(platform::ScreenCursor::HourGlass);
    // The default cursor comes back on every way out, an exception included.
    struct CursorRestorer {
        ~CursorRestorer() { platform::setScreenCursor(platform::ScreenCursor::Default); }
    } restorer;

    clearDisplays();
    detector::DetectorModel& model = *m_model;
    // K and H are copied from the fields again at each measurement, not taken only from the exit
    // handlers.
    model.FGain = ui.EditFloat1->Val();
    model.FThreshold = ui.EditFloat2->Val();
    if (const std::optional<detector::Setup> setup = setupAt(ui.ComboBox1->currentIndex())) {
        showReading(*setup, detector::measure(model, *setup));
        // Comes after showReading, because the journal row takes the displays' texts as they were
        // just set.
        recordMeasurement();
    }
}

// The recorder shows the variance with two decimals and stays "0" for the counting setups.
void TForm1::showReading(detector::Setup setup, const detector::Reading& reading) {
    ui.StaticText3->setText(setup == detector::Setup::Variance ? DoubleToText(2, reading.recorder)
                                                               : QStringLiteral("0"));
    ui.StaticText2->setText(QString::number(reading.trials));
    ui.StaticText1->setText(QString::number(reading.counter));
}

// Hands the journal what the command measured: the setup, K and H as the model used them, and
// the displays' texts.
void TForm1::recordMeasurement() {
    const int index = ui.ComboBox1->currentIndex();
    // The row keeps the index and the item's text, with K and H as the model holds them after the
    // measurement.
    m_journal.journal().add({index, ui.ComboBox1->itemText(index), m_model->FGain,
                             m_model->FThreshold, ui.StaticText3->text(), ui.StaticText2->text(),
                             ui.StaticText1->text()});
}

void TForm1::N21Click() {
    m_journal.open();
}

AnalysisWindow& TForm1::analysis() {
    // Made once with this window as parent and then reused, so later opens find the tabs, seeds
    // and results as they were left.
    if (!m_analysis)
        m_analysis = std::make_unique<AnalysisWindow>(this);
    return *m_analysis;
}

void TForm1::N22Click() {
    analysis().open();
}

VerifyWindow& TForm1::verifyWindow() {
    if (!m_verify)
        m_verify = std::make_unique<VerifyWindow>(this);
    return *m_verify;
}

void TForm1::N23Click() {
    verifyWindow().open();
}

// Returns null when no item is selected, and the copy and save commands then do nothing.
platform::PictureBox* TForm1::currentPicture() const {
    switch (ui.ComboBox1->currentIndex()) {
    case 0:
        return ui.Image1;
    case 1:
        return ui.Image3;
    case 2:
        return ui.Image2;
    default:
        return nullptr;
    }
}

void TForm1::N1Click() {
    if (const platform::PictureBox* picture = currentPicture())
        platform::copyImageToClipboard(picture->picture());
}

void TForm1::N2Click() {
    if (const platform::PictureBox* picture = currentPicture())
        SaveImageAsBitmap(*picture);
}
