/*
 * The analysis window's three tabs: distributions of outputs with noise only and with the signal,
 * detection curves, and the oscillogram of one trial. Distribution and curve runs go to two
 * RunWorkers: the work lambda captures a shared result object and copies of its inputs, fills the
 * result and reports progress, and the finished handler moves the result into the shown state
 * (m_distribution, m_curveSets) only when the run completed. The oscillogram is drawn on the main
 * thread from a model of its own that lives on between trials. Failures are thrown as
 * runtime_error carrying the user's message, and handlers run through platform::guarded or
 * platform::runHandler.
 */
#include "analysis_window.h"

#include "application.h"
#include "atomic_file.h"
#include "clipboard.h"
#include "gain_list.h"
#include "message_box.h"
#include "noise_source.h"
#include "save_dialog.h"
#include "value_range.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using detector::analysis::RunCallback;
using detector::analysis::SeriesRows;

// A FileWriteError becomes a runtime_error whose message names the path and the reason together.
void writeFile(const QString& path, const QByteArray& bytes) {
    try {
        platform::writeFileAtomically(path, bytes);
    } catch (const platform::FileWriteError& error) {
        throw std::runtime_error(QStringLiteral("Не удаётся сохранить файл %1:\n%2")
                                     .arg(path, error.reason())
                                     .toStdString());
    }
}

// How long a number of runs takes, roughly, as the window says it before a run.
QString durationText(long runs) {
    // Examples: 0.2 s rounds to 0 and is shown as 1 s; 90 s gives 2 min (lround of 1.5); 5400 s
    // gives 1,5 h with the Russian decimal comma; from 10 h on no decimal is shown.
    const double seconds = static_cast<double>(runs) * detector::analysis::kSecondsPerRun;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (seconds < 60)
        return QStringLiteral("около %1 с").arg(std::max(1L, std::lround(seconds)));
    if (seconds < 3600)
        return QStringLiteral("около %1 мин").arg(std::lround(seconds / 60));
    const double hours = seconds / 3600;
    return QStringLiteral("около %1 ч").arg(russian.toString(hours, 'f', hours < 10 ? 1 : 0));
}

// A range of gains draws runs for every gain: a run that would take hours is refused before it
// starts, with its size and how long it would take.
void checkRunTotal(long total, const detector::analysis::SeriesRequest& first) {
    constexpr long limit = detector::analysis::kMaxSeriesRunTotal;
    // A total equal to the limit is still allowed.
    if (total <= limit)
        return;
    // For a range of gains the size is spelled out, e.g. 100 runs over 3 values of K gives 100 × 3
    // = 300 series.
    const QString size = first.overGains ? QStringLiteral("%1 серий × %2 значений K = %3 серий")
                                               .arg(first.runs)
                                               .arg(first.gains.size())
                                               .arg(total)
                                         : QStringLiteral("%1 серий").arg(total);
    throw std::runtime_error(QStringLiteral("Слишком долгий расчёт: %1 по 1000 опытов, это %2. "
                                            "Допускается не больше %3 серий (%4): уменьшите число "
                                            "серий или значений K.")
                                 .arg(size, durationText(total))
                                 .arg(limit)
                                 .arg(durationText(limit))
                                 .toStdString());
}

// The view's chart on the view itself, where the chart's pieces were laid out.
void replaceChart(QChartView* view, QChart* chart) {
    // The view gives up the old chart without deleting it, so it is deleted here after the new one
    // is set.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

} // namespace

AnalysisWindow::AnalysisWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    // The pattern allows 1 to 10 digits, so up to 9999999999 can be typed; seedOf rejects anything
    // above 4294967295. One validator, owned by the window, serves all three fields.
    const auto* seedValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,10}")), this);
    // All three tabs start from the same clock seed.
    const QString seed = QString::number(detector::clockSeed());
    for (QLineEdit* field : {ui.distSeed, ui.curveSeed, ui.oscSeed}) {
        field->setValidator(seedValidator);
        field->setText(seed);
    }
    for (QChartView* view : {ui.distChart, ui.curveChart, ui.oscChart})
        view->setRenderHint(QPainter::Antialiasing);
    // Stop stays disabled until a run starts; setRunning toggles the pair.
    ui.distStop->setEnabled(false);
    ui.curveStop->setEnabled(false);
    // Sets the range fields' limits and defaults for the combo's starting kind.
    curveKindChanged();
    connectHandlers();
}

// The workers join their threads before the results they write into go.
AnalysisWindow::~AnalysisWindow() {
    m_distWorker.stop();
    m_curveWorker.stop();
}

void AnalysisWindow::connectHandlers() {
    const auto guard = [this](void (AnalysisWindow::*handler)()) {
        return platform::guarded(this, handler);
    };
    connect(ui.distRun, &QPushButton::clicked, this, guard(&AnalysisWindow::runDistribution));
    // Stop goes straight to the worker, not through a guarded handler.
    connect(ui.distStop, &QPushButton::clicked, &m_distWorker, &RunWorker::stop);
    connect(ui.distThreshold, &TEditFloat::OnExit, this,
            guard(&AnalysisWindow::distributionThresholdExit));
    connect(&m_distWorker, &RunWorker::progress, ui.distProgress, [this](long done, long total) {
        // The long totals are narrowed to int for the progress bar.
        ui.distProgress->setRange(0, static_cast<int>(total));
        ui.distProgress->setValue(static_cast<int>(done));
    });
    connect(&m_distWorker, &RunWorker::finished, this, [this](bool complete) {
        // runHandler gives the finished handler the same error handling as the guarded button
        // handlers.
        platform::runHandler([&] { distributionFinished(complete); });
    });

    connect(ui.curveRun, &QPushButton::clicked, this, guard(&AnalysisWindow::runCurves));
    connect(ui.curveStop, &QPushButton::clicked, &m_curveWorker, &RunWorker::stop);
    connect(ui.curveKind, &QComboBox::currentIndexChanged, this,
            guard(&AnalysisWindow::curveKindChanged));
    connect(ui.curveLog, &QCheckBox::toggled, this, guard(&AnalysisWindow::redrawCurves));
    connect(&m_curveWorker, &RunWorker::progress, ui.curveProgress, [this](long done, long total) {
        ui.curveProgress->setRange(0, static_cast<int>(total));
        ui.curveProgress->setValue(static_cast<int>(done));
    });
    connect(&m_curveWorker, &RunWorker::finished, this,
            [this](bool complete) { platform::runHandler([&] { curveFinished(complete); }); });

    connect(ui.oscRun, &QPushButton::clicked, this, guard(&AnalysisWindow::nextTrial));
    // Toggling the signal draws a new trial at once, not just a redraw.
    connect(ui.oscSignal, &QCheckBox::toggled, this, guard(&AnalysisWindow::nextTrial));
    for (TEditFloat* field : {ui.oscGain, ui.oscThreshold})
        connect(field, &TEditFloat::OnExit, this, guard(&AnalysisWindow::oscillogramChanged));

    // One handler serves all three tabs; each works on the current tab through currentView or
    // dataCsv.
    for (QPushButton* button : {ui.distSavePicture, ui.curveSavePicture, ui.oscSavePicture})
        connect(button, &QPushButton::clicked, this, guard(&AnalysisWindow::savePicture));
    for (QPushButton* button : {ui.distSaveData, ui.curveSaveData, ui.oscSaveData})
        connect(button, &QPushButton::clicked, this, guard(&AnalysisWindow::saveData));
    for (QPushButton* button : {ui.distCopy, ui.curveCopy, ui.oscCopy})
        connect(button, &QPushButton::clicked, this, guard(&AnalysisWindow::copyPicture));
}

void AnalysisWindow::open() {
    show();
    raise();
    activateWindow();
    // Only the first open draws a trial; later opens keep the shown trace.
    if (m_trace.inputs.empty())
        nextTrial();
}

// Closing stops the runs: the window stays, hidden, for the next time it is opened.
void AnalysisWindow::closeEvent(QCloseEvent* event) {
    m_distWorker.stop();
    m_curveWorker.stop();
    QWidget::closeEvent(event);
}

std::uint32_t AnalysisWindow::seedOf(QLineEdit* field) const {
    bool ok = false;
    const qulonglong value = field->text().toULongLong(&ok);
    // Empty text or text that is not a number fails ok; "4294967296" passes the validator but
    // exceeds 32 bits and is refused.
    if (!ok || value > 4294967295ull)
        throw std::runtime_error(
            "Начальное значение генератора должно быть целым числом от 0 до 4294967295.");
    return static_cast<std::uint32_t>(value);
}

void AnalysisWindow::setRunning(QPushButton* run, QPushButton* stop, bool running) {
    run->setEnabled(!running);
    stop->setEnabled(running);
}

// ---- the distributions ----

void AnalysisWindow::runDistribution() {
    ui.distGain->GetModify();
    const long runs = ui.distRuns->value();
    // Shared between the worker's lambda and m_distRun, so the result outlives either holder.
    auto result = std::make_shared<DistributionRun>();
    result->gain = ui.distGain->Val();
    const std::uint32_t seed = seedOf(ui.distSeed);
    m_distRun = result;
    setRunning(ui.distRun, ui.distStop, true);
    // The noise-only trials first, then as many with the signal, as an ROC series draws them.
    m_distWorker.start(2 * runs, [result, seed, runs](const RunCallback& onRun) {
        detector::DetectorModel model(seed);
        model.FGain = result->gain;
        auto outputs = detector::analysis::rocOutputs(model, runs, onRun);
        // An empty result means the run was stopped; returning false marks it incomplete.
        if (!outputs)
            return false;
        result->noise = std::move(outputs->noise);
        result->signal = std::move(outputs->signal);
        return true;
    });
}

void AnalysisWindow::distributionFinished(bool complete) {
    setRunning(ui.distRun, ui.distStop, false);
    // A stopped run leaves the previous chart and its outputs in place.
    if (!complete || !m_distRun)
        return;
    ui.distThreshold->GetModify();
    // The outputs are moved into the chart along with the threshold in the field now; m_distRun is
    // emptied afterwards.
    m_distribution = std::make_unique<charts::DistributionChart>(
        std::move(m_distRun->noise), std::move(m_distRun->signal), m_distRun->gain,
        ui.distThreshold->Val());
    m_distRun.reset();
    // The QChart goes to the view, while m_distribution stays for setThreshold and the CSV data.
    replaceChart(ui.distChart, m_distribution->release());
}

// The threshold is counted again from the kept outputs, without a new run.
void AnalysisWindow::distributionThresholdExit() {
    ui.distThreshold->GetModify();
    if (m_distribution)
        m_distribution->setThreshold(ui.distThreshold->Val());
}

// ---- the detection curves ----

charts::CurveKind AnalysisWindow::curveKind() const {
    // The combo's items must follow the order of charts::CurveKind.
    return static_cast<charts::CurveKind>(ui.curveKind->currentIndex());
}

// The range's fields hold gains for the curve over K and thresholds otherwise, with the limits
// of the main window's fields.
void AnalysisWindow::curveKindChanged() {
    const bool overGain = curveKind() == charts::CurveKind::DetectionOverGain;
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo, ui.curveStep})
        field->SetMax(overGain ? 1000 : 5000);
    if (overGain) {
        ui.curveFrom->SetVal(0);
        ui.curveTo->SetVal(20);
        ui.curveStep->SetVal(0.5);
    } else {
        ui.curveFrom->SetVal(0);
        ui.curveTo->SetVal(60);
        ui.curveStep->SetVal(1);
    }
    // Only the operating characteristics take further K; moreGains returns none for the other
    // kinds.
    ui.curveGains->setEnabled(curveKind() == charts::CurveKind::Roc);
    ui.curveGainsLabel->setEnabled(curveKind() == charts::CurveKind::Roc);
}

std::vector<double> AnalysisWindow::curveRange() const {
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo, ui.curveStep})
        field->GetModify();
    const detector::analysis::ValueRange range =
        detector::analysis::valueRange(ui.curveFrom->Val(), ui.curveTo->Val(), ui.curveStep->Val());
    // A step too fine gets its own message; every other range error shares the general one.
    if (range.error == detector::analysis::RangeError::StepTooFine)
        throw std::runtime_error(
            "Диапазон задан неверно: шаг так мал, что соседние значения совпадают.");
    if (range.error != detector::analysis::RangeError::None)
        throw std::runtime_error("Диапазон задан неверно: нужны «от» не больше «до», шаг больше "
                                 "нуля и не больше 10001 значения.");
    return range.values;
}

// The further K of the operating characteristics: the main K and at most 11 more keep the chart
// to 12 curves, each with its band and theory, which it redraws at once.
constexpr std::size_t kMaxMoreGains = 11;

std::vector<double> AnalysisWindow::moreGains() const {
    if (curveKind() != charts::CurveKind::Roc)
        return {};
    // Gains are limited to 0–1000 and to kMaxMoreGains entries; list.part holds the offending
    // entry for the messages.
    const arguments::GainList list =
        arguments::parseGainList(ui.curveGains->text().toStdString(), 1000, kMaxMoreGains);
    const QString part = QString::fromStdString(list.part);
    switch (list.error) {
    case arguments::GainListError::None:
        break;
    case arguments::GainListError::NotANumber:
        throw std::runtime_error(
            QStringLiteral("Недопустимое значение K «%1»: это не число. В «Ещё K» пишутся числа "
                           "от 0 до 1000 через «;», например 0,5; 2; 3.5.")
                .arg(part)
                .toStdString());
    case arguments::GainListError::OutOfRange:
        throw std::runtime_error(
            QStringLiteral("Недопустимое значение K «%1»: допускается число от 0 до 1000.")
                .arg(part)
                .toStdString());
    case arguments::GainListError::TooMany:
        throw std::runtime_error(
            QStringLiteral("Слишком много значений в «Ещё K»: %1. Допускается не больше %2, "
                           "чтобы на графике было не больше %3 кривых.")
                .arg(list.count)
                .arg(kMaxMoreGains)
                .arg(kMaxMoreGains + 1)
                .toStdString());
    }
    return list.gains;
}

void AnalysisWindow::runCurves() {
    ui.curveGain->GetModify();
    ui.curveThreshold->GetModify();
    const std::vector<detector::analysis::SeriesRequest> requests = charts::curveRequests(
        curveKind(), seedOf(ui.curveSeed), ui.curveRuns->value(), ui.curveGain->Val(),
        ui.curveThreshold->Val(), curveRange(), moreGains());
    // The total of all requests serves the limit check, the time estimate in the progress bar and
    // the worker's progress range.
    long total = 0;
    for (const auto& request : requests)
        total += detector::analysis::seriesRunCount(request);
    checkRunTotal(total, requests.front());
    ui.curveProgress->setFormat(QStringLiteral("%p% — ") + durationText(total));
    auto result = std::make_shared<std::vector<SeriesRows>>();
    m_curveRun = result;
    // The kind is fixed at the start, so changing the combo during or after a run does not change
    // how these sets are drawn or written out.
    m_shownKind = curveKind();
    setRunning(ui.curveRun, ui.curveStop, true);
    // The requests are copied into the lambda, so the thread works on its own copy.
    m_curveWorker.start(total, [result, requests](const RunCallback& onRun) {
        long before = 0;
        for (const auto& request : requests) {
            auto rows = detector::analysis::drawSeries(
                request, [&](long done) { return onRun(before + done); });
            if (!rows)
                return false;
            result->push_back(std::move(*rows));
            before += detector::analysis::seriesRunCount(request);
        }
        return true;
    });
}

void AnalysisWindow::curveFinished(bool complete) {
    setRunning(ui.curveRun, ui.curveStop, false);
    // Drops the duration estimate added when the run started.
    ui.curveProgress->setFormat(QStringLiteral("%p%"));
    if (!complete || !m_curveRun)
        return;
    // The previous curves are replaced only by a completed run.
    m_curveSets = std::move(*m_curveRun);
    m_curveRun.reset();
    redrawCurves();
}

void AnalysisWindow::redrawCurves() {
    // Before any completed run, toggling the log scale draws nothing.
    if (m_curveSets.empty())
        return;
    replaceChart(ui.curveChart,
                 charts::curveChart(m_shownKind, m_curveSets, ui.curveLog->isChecked()).release());
}

// ---- the oscillogram ----

// A new seed in the field starts the trials from it again; otherwise the model goes on.
void AnalysisWindow::nextTrial() {
    ui.oscGain->GetModify();
    const std::uint32_t seed = seedOf(ui.oscSeed);
    // The model is made again only for a new seed; the same seed continues the model's sequence,
    // so each press draws a different trial.
    if (!m_oscModel || seed != m_oscSeed) {
        m_oscModel.emplace(seed);
        m_oscSeed = seed;
    }
    m_oscModel->FGain = ui.oscGain->Val();
    m_traceSignal = ui.oscSignal->isChecked();
    m_trace = m_oscModel->traceTrial(m_traceSignal);
    showOscillogram();
}

void AnalysisWindow::oscillogramChanged() {
    // The gain is read before GetModify and again after it, so only a gain the edit actually
    // changed, or an empty trace, calls for a new trial.
    const double gain = ui.oscGain->Val();
    ui.oscGain->GetModify();
    ui.oscThreshold->GetModify();
    // A new gain needs a new trial; a new threshold only moves its line.
    if (ui.oscGain->Val() != gain || m_trace.inputs.empty())
        nextTrial();
    else
        showOscillogram();
}

void AnalysisWindow::showOscillogram() {
    replaceChart(
        ui.oscChart,
        charts::oscillogramChart(m_trace, m_traceSignal, ui.oscThreshold->Val()).release());
}

// ---- pictures and data ----

QChartView* AnalysisWindow::currentView() const {
    // Tab 2 and any other index go to the oscillogram.
    switch (ui.tabs->currentIndex()) {
    case 0:
        return ui.distChart;
    case 1:
        return ui.curveChart;
    default:
        return ui.oscChart;
    }
}

QImage AnalysisWindow::picture() const {
    // The picture is taken at the view's size on screen.
    return currentView()->grab().toImage();
}

QByteArray AnalysisWindow::svgPicture() const {
    QChartView* view = currentView();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    // Size and view box both match the widget, so one SVG unit is one pixel.
    generator.setSize(view->size());
    generator.setViewBox(QRect(QPoint(0, 0), view->size()));
    generator.setTitle(windowTitle());
    QPainter painter(&generator);
    view->render(&painter);
    // The painter is ended before the buffer is read, so the generator has written the whole
    // document.
    painter.end();
    return buffer.data();
}

QByteArray AnalysisWindow::dataCsv() const {
    switch (ui.tabs->currentIndex()) {
    case 0:
        // Empty until a distribution run completes; saveData then shows a message instead of a
        // dialog.
        return m_distribution ? m_distribution->csv() : QByteArray();
    case 1:
        return charts::curveCsv(m_shownKind, m_curveSets);
    default:
        return charts::oscillogramCsv(m_trace, m_traceSignal, ui.oscThreshold->Val());
    }
}

namespace {

QString tabFileName(int tab) {
    switch (tab) {
    case 0:
        return QStringLiteral("Распределение");
    case 1:
        return QStringLiteral("Характеристики");
    default:
        return QStringLiteral("Осциллограмма");
    }
}

} // namespace

void AnalysisWindow::savePicture() {
    const std::optional<QString> path = platform::runSaveDialog(
        {QStringLiteral("png"), QStringLiteral("Рисунки PNG (*.png);;Рисунки SVG (*.svg)"),
         tabFileName(ui.tabs->currentIndex()) + QStringLiteral(".png")});
    if (!path)
        return;
    // Only an .svg ending, in any case, gives SVG; every other name is saved as PNG.
    if (path->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return writeFile(*path, svgPicture());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture().save(&buffer, "PNG");
    writeFile(*path, bytes);
}

void AnalysisWindow::saveData() {
    const QByteArray csv = dataCsv();
    // Empty data stops here, before any dialog opens.
    if (csv.isEmpty()) {
        platform::showMessage(QStringLiteral("Данных ещё нет: сначала запустите расчёт."));
        return;
    }
    const std::optional<QString> path =
        platform::runSaveDialog({QStringLiteral("csv"), QStringLiteral("Таблицы CSV (*.csv)"),
                                 tabFileName(ui.tabs->currentIndex()) + QStringLiteral(".csv")});
    if (path)
        writeFile(*path, csv);
}

void AnalysisWindow::copyPicture() {
    platform::copyImageToClipboard(picture());
}
