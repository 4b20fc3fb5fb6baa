/*
 * Runs and shows the page of measured detection curves. Choosing a curve kind resets the range
 * fields' limits and labels and which fields are enabled, and the range is refilled from
 * charts::defaultRange whenever K, H or Pлт change. run reads and checks the fields, builds the
 * series requests through charts::curveRequests, records each request as a journal series, refuses
 * an over-long total and hands the drawing to the worker through startRun. The worker fills a
 * shared vector, which runFinished moves into m_curveSets only after a complete run; the running
 * parameters and series then become the shown ones, the chart is redrawn and runCompleted reports
 * them. The file name, replay commands, report figure and CSV all read the shown state, not the
 * running one.
 */
#include "curve_page.h"

#include "arguments/command_arguments.h"
#include "charts/chart_style.h"

#include "analysis/value_range.h"
#include "arguments/gain_list.h"
#include "model/setup.h"
#include "platform/application.h"
#include "session/journal_format.h"

#include <QLocale>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

#include <stdexcept>
#include <utility>

namespace {

// How long a number of runs takes, roughly, as the window says it before a run.
QString durationText(long runs) {
    // The estimate grows linearly with the runs by kSecondsPerRun, and the branches below write it
    // in seconds, minutes or hours.
    const double seconds = static_cast<double>(runs) * detector::analysis::kSecondsPerRun;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Under a minute the rounded count is never shown below 1, so a very short run does not read
    // as «около 0 с».
    if (seconds < 60)
        return QStringLiteral("около %1 с").arg(std::max(1L, std::lround(seconds)));
    // From one minute to one hour the time is rounded to whole minutes.
    if (seconds < 3600)
        return QStringLiteral("около %1 мин").arg(std::lround(seconds / 60));
    // Hours get one decimal below ten and none from ten on, with the Russian decimal comma: 2.5
    // hours reads «около 2,5 ч», 12.4 reads «около 12 ч».
    const double hours = seconds / 3600;
    return QStringLiteral("около %1 ч").arg(russian.toString(hours, 'f', hours < 10 ? 1 : 0));
}

// A range of gains draws runs for every gain: a run that would take hours is refused before it
// starts, with its size and how long it would take.
void checkRunTotal(long total, const detector::analysis::SeriesRequest& first) {
    // The limit is inclusive: a total equal to it still runs.
    constexpr long limit = detector::analysis::kMaxSeriesRunTotal;
    if (total <= limit)
        return;
    // Over gains the message shows the first request's runs and gain count beside the total, for
    // example «100 серий × 3 значений K = 300 серий»; for any other kind it shows only the total.
    const QString size = first.overGains ? QStringLiteral("%1 серий × %2 значений K = %3 серий")
                                               .arg(first.runs)
                                               .arg(first.gains.size())
                                               .arg(total)
                                         : QStringLiteral("%1 серий").arg(total);
    // The message estimates the time of both the asked total and the limit, and throwing here is
    // what stops run before startRun is reached.
    throw std::runtime_error(QStringLiteral("Слишком долгий расчёт: %1 по 1000 опытов, это %2. "
                                            "Допускается не больше %3 серий (%4): уменьшите число "
                                            "серий или значений K.")
                                 .arg(size, durationText(total))
                                 .arg(limit)
                                 .arg(durationText(limit))
                                 .toStdString());
}

} // namespace

CurvePage::CurvePage(QWidget* parent) : ChartPage(parent) {
    ui.setupUi(this);
    // The page's runs go to the worker, started by a button labelled «Запустить».
    addChartAndBar(ui.curvePageLayout, QStringLiteral("Запустить"), Running::OnWorker);
    useSeedField(ui.curveSeed);
    // Called once before the signals are connected, so the labels, limits, enabled fields and
    // range match the form's first kind from the start.
    curveKindChanged();
    connect(ui.curveKind, &QComboBox::currentIndexChanged, this,
            platform::guarded(this, &CurvePage::curveKindChanged));
    // The log scale only redraws the curves already shown; it starts no new run.
    connect(ui.curveLog, &QCheckBox::toggled, this,
            platform::guarded(this, &CurvePage::redrawCurves));
    // Leaving K, H or Pлт refills the range, since the default range depends on them.
    for (TEditFloat* field : {ui.curveGain, ui.curveThreshold, ui.curveFalseAlarm})
        connect(field, &TEditFloat::OnExit, this,
                platform::guarded(this, &CurvePage::showDefaultRange));
    // The further K can also widen the default range of an operating characteristic.
    connect(ui.curveGains, &QLineEdit::editingFinished, this,
            platform::guarded(this, &CurvePage::showDefaultRange));
}

void CurvePage::prepare(const Settings& settings) {
    // The kind goes first: choosing it sets the range's limits and defaults.
    ui.curveKind->setCurrentIndex(static_cast<int>(settings.kind));
    ui.curveGain->SetVal(settings.gain);
    ui.curveThreshold->SetVal(settings.threshold);
    ui.curveFalseAlarm->SetVal(settings.falseAlarm);
    // The range is set after K, H and Pлт so that the settings' own from, to and step replace the
    // defaults that a change of kind filled in.
    ui.curveFrom->SetVal(settings.from);
    ui.curveTo->SetVal(settings.to);
    ui.curveStep->SetVal(settings.step);
    ui.curveRuns->setValue(settings.runs);
    // The gains are written with the Russian decimal comma and joined by «; », the form moreGains
    // parses back: {0.5, 2} gives «0,5; 2».
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QStringList gains;
    for (double gain : settings.moreGains)
        gains << russian.toString(gain);
    ui.curveGains->setText(gains.join(QStringLiteral("; ")));
}

namespace {

// Maps each chart kind to the journal's kind of the same name; Roc leaves the switch and takes the
// final return.
session::Series::Kind journalKind(charts::CurveKind kind) {
    switch (kind) {
    case charts::CurveKind::FalseAlarmOverThreshold:
        return session::Series::Kind::FalseAlarmOverThreshold;
    case charts::CurveKind::DetectionOverThreshold:
        return session::Series::Kind::DetectionOverThreshold;
    case charts::CurveKind::DetectionOverGain:
        return session::Series::Kind::DetectionOverGain;
    case charts::CurveKind::DetectionAtFalseAlarm:
        return session::Series::Kind::DetectionAtFalseAlarm;
    case charts::CurveKind::Roc:
        break;
    }
    return session::Series::Kind::Roc;
}

} // namespace

charts::CurveKind CurvePage::curveKind() const {
    // The combo's index is cast straight to the kind, so its items must stay in the enum's order.
    return static_cast<charts::CurveKind>(ui.curveKind->currentIndex());
}

// The range's fields hold gains for the curves over K and q and thresholds otherwise; the swept
// variable's own field has no effect then and is off, and so is H where Pлт sets it. Thresholds
// may go below zero here, where the noise is, so that the curves run down to the false alarms'
// end.
void CurvePage::curveKindChanged() {
    const bool falseAlarmHeld = curveKind() == charts::CurveKind::DetectionAtFalseAlarm;
    // Pпо over q sweeps gains as well, so overGain holds for it as well as for Pпо over K.
    const bool overGain = curveKind() == charts::CurveKind::DetectionOverGain || falseAlarmHeld;
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo}) {
        // Gains range from 0 to kMaxGain; thresholds from -kMaxThreshold to kMaxThreshold, so that
        // the curves reach into the noise.
        field->SetMax(overGain ? detector::kMaxGain : detector::kMaxThreshold);
        field->SetMin(overGain ? 0 : -detector::kMaxThreshold);
    }
    // The step has only an upper limit here, which follows the swept variable.
    ui.curveStep->SetMax(overGain ? detector::kMaxGain : detector::kMaxThreshold);
    ui.curveFromLabel->setText(overGain ? QStringLiteral("K от") : QStringLiteral("H от"));
    ui.curveToLabel->setText(overGain ? QStringLiteral("K до") : QStringLiteral("H до"));
    ui.curveStepLabel->setText(overGain ? QStringLiteral("шаг K") : QStringLiteral("шаг H"));
    // K is off whenever K itself is swept.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.curveGain), static_cast<QWidget*>(ui.curveGainLabel)})
        w->setEnabled(!overGain);
    // H is on only for Pпо over K; at a fixed Pлт each K gets its own threshold.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.curveThreshold), static_cast<QWidget*>(ui.curveThresholdLabel)})
        w->setEnabled(overGain && !falseAlarmHeld);
    // The further K are read only for ROC; moreGains returns none for any other kind.
    ui.curveGains->setEnabled(curveKind() == charts::CurveKind::Roc);
    ui.curveGainsLabel->setEnabled(curveKind() == charts::CurveKind::Roc);
    ui.curveFalseAlarm->setEnabled(falseAlarmHeld);
    ui.curveFalseAlarmLabel->setEnabled(falseAlarmHeld);
    // A new kind always refills the range with its defaults.
    showDefaultRange();
}

// The range follows the curve and the gains: a new K, or a new H over K, draws it afresh.
void CurvePage::showDefaultRange() {
    ui.curveGain->GetModify();
    ui.curveThreshold->GetModify();
    ui.curveFalseAlarm->GetModify();
    // The main K comes first, followed by the further K, which only ROC has.
    std::vector<double> gains{ui.curveGain->Val()};
    try {
        const std::vector<double> more = moreGains();
        gains.insert(gains.end(), more.begin(), more.end());
    } catch (const std::runtime_error&) {
        // A list that does not read is reported when the run starts; until then K alone counts.
    }
    // A Pлт of 0 or 1 is refused when the run starts; until then the range is that of 0,01.
    const double falseAlarm = ui.curveFalseAlarm->Val();
    // A Pлт typed as 0, for example, gives the range that 0.01 would.
    const charts::CurveRange range =
        charts::defaultRange(curveKind(), gains, ui.curveThreshold->Val(),
                             falseAlarm > 0.0 && falseAlarm < 1.0 ? falseAlarm : 0.01);
    ui.curveFrom->SetVal(range.from);
    ui.curveTo->SetVal(range.to);
    ui.curveStep->SetVal(range.step);
}

std::vector<double> CurvePage::curveRange() const {
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo, ui.curveStep})
        field->GetModify();
    // valueRange gives the values or an error; a step too fine to tell neighbours apart gets its
    // own message.
    const detector::analysis::ValueRange range =
        detector::analysis::valueRange(ui.curveFrom->Val(), ui.curveTo->Val(), ui.curveStep->Val());
    if (range.error == detector::analysis::RangeError::StepTooFine)
        throw std::runtime_error(
            "Диапазон задан неверно: шаг так мал, что соседние значения совпадают.");
    if (range.error != detector::analysis::RangeError::None)
        throw std::runtime_error("Диапазон задан неверно: нужны «от» не больше «до», шаг больше "
                                 "нуля и не больше 10001 значения.");
    // The values are the swept K or H that every request shares.
    return range.values;
}

// The further K of the operating characteristics: the main K and at most 11 more keep the chart
// to 12 curves, each with its band and theory, which it redraws at once.
constexpr std::size_t kMaxMoreGains = 11;

std::vector<double> CurvePage::moreGains() const {
    // No other kind has further K, so its text in the field is never parsed.
    if (curveKind() != charts::CurveKind::Roc)
        return {};
    // The list is parsed with K up to kMaxGain and at most kMaxMoreGains entries; an error carries
    // the part that failed.
    const arguments::GainList list = arguments::parseGainList(ui.curveGains->text().toStdString(),
                                                              detector::kMaxGain, kMaxMoreGains);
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
    // With 12 further K, for example, the message shows 12, the limit 11 and a chart of at most 12
    // curves.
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

// The Pлт that sets each K's threshold over q; q = 10/K needs every K above 0.
double CurvePage::heldFalseAlarm() const {
    ui.curveFalseAlarm->GetModify();
    const double falseAlarm = ui.curveFalseAlarm->Val();
    // Written as a negated test, it also refuses a NaN.
    if (!(falseAlarm > 0.0 && falseAlarm < 1.0))
        throw std::runtime_error("Pлт задана неверно: нужна вероятность больше 0 и меньше 1, "
                                 "например 0,01.");
    // Only «от» is checked: run calls curveRange first, which needs «от» not above «до», so every
    // K of the range is then above 0.
    if (!(ui.curveFrom->Val() > 0.0))
        throw std::runtime_error("Диапазон K задан неверно: для Pпо от q = 10/K все K должны быть "
                                 "больше 0.");
    return falseAlarm;
}

void CurvePage::run() {
    ui.curveGain->GetModify();
    ui.curveThreshold->GetModify();
    // The range is read first, so a bad range throws before any request is built.
    const std::vector<double> values = curveRange();
    const bool falseAlarmHeld = curveKind() == charts::CurveKind::DetectionAtFalseAlarm;
    // Every other kind passes 0 as the Pлт.
    const double falseAlarm = falseAlarmHeld ? heldFalseAlarm() : 0.0;
    std::vector<detector::analysis::SeriesRequest> requests =
        charts::curveRequests(curveKind(), seed(), ui.curveRuns->value(), ui.curveGain->Val(),
                              ui.curveThreshold->Val(), values, moreGains(), falseAlarm);
    // The swept range is kept as the fields show it, for the journal's series.
    const session::SweptRange range{ui.curveFrom->Val(), ui.curveTo->Val(), ui.curveStep->Val()};
    m_runningSeries.clear();
    // Each request gets the measure path and thread count and becomes one journal series whose
    // total stays 0 until runFinished.
    for (auto& request : requests) {
        request.path = measurePath();
        request.threads = arguments::workThreads();
        // At a fixed Pлт each K has its own threshold: the series holds the Pлт instead.
        m_runningSeries.push_back(
            {journalKind(curveKind()), request.seed, request.runs, request.gains.front(),
             falseAlarmHeld ? 0.0 : request.thresholds.front(), range, 0, falseAlarm});
    }
    // The worker writes into this vector, and m_running keeps it so that runFinished can take the
    // rows.
    auto result = std::make_shared<std::vector<detector::analysis::SeriesRows>>();
    m_running = result;
    m_runningParameters = parametersText(requests);
    m_shownKind = curveKind();
    // The total counts all runs over every request; it sizes the progress and is checked against
    // the limit before startRun.
    const long total = detector::analysis::seriesRunCount(requests);
    checkRunTotal(total, requests.front());
    // The worker keeps its own copy of the requests; when drawSeriesInTurn gives nothing the
    // lambda returns false and the result stays empty.
    startRun(total, [result, requests](const detector::analysis::RunCallback& onRun) {
        auto sets = detector::analysis::drawSeriesInTurn(requests, onRun);
        if (!sets)
            return false;
        *result = std::move(*sets);
        return true;
    });
}

void CurvePage::runFinished(bool complete) {
    // After an unfinished run, or with nothing running, the curves shown before stay.
    if (!complete || !m_running)
        return;
    m_curveSets = std::move(*m_running);
    m_running.reset();
    m_shownParameters = m_runningParameters;
    m_shownSeries = m_runningSeries;
    redrawCurves();
    // The totals are filled index by index, up to the shorter of the two lists, and only after the
    // rows are known.
    for (std::size_t i = 0; i < m_shownSeries.size() && i < m_curveSets.size(); ++i)
        m_shownSeries[i].total = detector::analysis::seriesTotal(m_curveSets[i]);
    emit runCompleted(m_shownSeries);
}

QStringList CurvePage::replayCommands() const {
    QStringList commands;
    // One replay command per shown series, in the order of the curves.
    for (const session::Series& s : m_shownSeries)
        commands << QString::fromStdString(session::seriesCommand(s));
    return commands;
}

// For example «Pлт от H, K=1, серий 10» or «ROC, K=1; 2, серий 10».
QString CurvePage::fileName() const {
    // Before the first complete run the page keeps the base name.
    if (m_shownSeries.empty())
        return ChartPage::fileName();
    // The first series gives the runs and the fixed value; ROC names the K of every series.
    const session::Series& first = m_shownSeries.front();
    const QString runs = QStringLiteral("серий %1").arg(first.runs);
    switch (m_shownKind) {
    case charts::CurveKind::FalseAlarmOverThreshold:
        return QStringLiteral("Pлт от H, K=%1, %2").arg(settingText(first.gain), runs);
    case charts::CurveKind::DetectionOverThreshold:
        return QStringLiteral("Pпо от H, K=%1, %2").arg(settingText(first.gain), runs);
    case charts::CurveKind::DetectionOverGain:
        return QStringLiteral("Pпо от K, H=%1, %2").arg(settingText(first.threshold), runs);
    case charts::CurveKind::DetectionAtFalseAlarm:
        return QStringLiteral("Pпо от q, Pлт=%1, %2").arg(settingText(first.falseAlarm), runs);
    case charts::CurveKind::Roc:
        break;
    }
    QStringList gains;
    for (const session::Series& s : m_shownSeries)
        gains << settingText(s.gain);
    return QStringLiteral("ROC, K=%1, %2").arg(gains.join(QStringLiteral("; ")), runs);
}

// The range follows the new K and H, as when they are typed.
void CurvePage::setSettings(double gain, double threshold) {
    ui.curveGain->SetVal(gain);
    ui.curveThreshold->SetVal(threshold);
    showDefaultRange();
}

ReportFigure CurvePage::reportFigure() const {
    ReportFigure figure = ChartPage::reportFigure();
    // Only false alarms over H are redrawn for the report, always on a log scale and without a
    // title; any other kind, or no data, keeps the base figure.
    if (m_shownKind == charts::CurveKind::FalseAlarmOverThreshold && !m_curveSets.empty()) {
        auto chart = charts::curveChart(m_shownKind, m_curveSets, true);
        chart->setTitle({});
        figure.picture = charts::recordedChart(*chart, kReportFigureLayout);
    }
    return figure;
}

void CurvePage::redrawCurves() {
    // Before any complete run there is nothing to redraw.
    if (m_curveSets.empty())
        return;
    // The Pлт is 0 for every kind except the fixed-Pлт curve.
    const double falseAlarm = m_shownSeries.empty() ? 0.0 : m_shownSeries.front().falseAlarm;
    auto chart = charts::curveChart(m_shownKind, m_curveSets, ui.curveLog->isChecked(), falseAlarm);
    // The fixed values follow the chart's title on a new line.
    chart->setTitle(chart->title() + QStringLiteral("<br>") + m_shownParameters);
    showChart(std::move(chart));
}

// What the curves held fixed: K, or H or Pлт over K, the runs of FTrialCount trials and the seed.
QString CurvePage::parametersText(const std::vector<detector::analysis::SeriesRequest>& requests) {
    // A set falseAlarm names the Pлт, a request over gains names its one H, and otherwise every K
    // of every request is listed, as in «K = 1; 2, серий по N опытов: 10, начальное значение 5».
    QStringList held;
    const detector::analysis::SeriesRequest& first = requests.front();
    if (first.falseAlarm) {
        held << QStringLiteral("Pлт = %1").arg(charts::numberText(*first.falseAlarm));
    } else if (first.overGains) {
        held << QStringLiteral("H = %1 мВ").arg(charts::numberText(first.thresholds.front()));
    } else {
        QStringList gains;
        for (const auto& request : requests)
            for (const double gain : request.gains)
                gains << charts::numberText(gain);
        held << QStringLiteral("K = %1").arg(gains.join(QStringLiteral("; ")));
    }
    held << QStringLiteral("серий по %1 опытов: %2").arg(detector::kTrialCount).arg(first.runs)
         << QStringLiteral("начальное значение %1").arg(first.seed);
    return held.join(QStringLiteral(", "));
}

QByteArray CurvePage::dataCsv() const {
    // The CSV follows the kind and rows of the curves shown.
    return charts::curveCsv(m_shownKind, m_curveSets);
}
