#include "curve_page.h"

#include "application.h"
#include "setup.h"
#include "value_range.h"

#include <QLocale>

#include <stdexcept>
#include <utility>

CurvePage::CurvePage(QWidget* parent) : ChartPage(parent) {
    ui.setupUi(this);
    addChartAndBar(ui.curvePageLayout, QStringLiteral("Запустить"), Running::OnWorker);
    useSeedField(ui.curveSeed);
    curveKindChanged();
    connect(ui.curveKind, &QComboBox::currentIndexChanged, this,
            platform::guarded(this, &CurvePage::curveKindChanged));
    connect(ui.curveLog, &QCheckBox::toggled, this,
            platform::guarded(this, &CurvePage::redrawCurves));
}

namespace {

JournalSeries::Kind journalKind(charts::CurveKind kind) {
    switch (kind) {
    case charts::CurveKind::FalseAlarmOverThreshold:
        return JournalSeries::Kind::FalseAlarmOverThreshold;
    case charts::CurveKind::DetectionOverThreshold:
        return JournalSeries::Kind::DetectionOverThreshold;
    case charts::CurveKind::DetectionOverGain:
        return JournalSeries::Kind::DetectionOverGain;
    case charts::CurveKind::Roc:
        break;
    }
    return JournalSeries::Kind::Roc;
}

// Every count in the series' table: the false alarms or detections of each row, for an ROC both.
std::int64_t seriesTotal(const detector::analysis::SeriesRows& rows) {
    std::int64_t total = 0;
    for (const auto& row : rows.counts)
        total += row.count;
    for (const auto& row : rows.roc)
        total += row.falseAlarms + row.detections;
    return total;
}

} // namespace

charts::CurveKind CurvePage::curveKind() const {
    return static_cast<charts::CurveKind>(ui.curveKind->currentIndex());
}

// The range's fields hold gains for the curve over K and thresholds otherwise, with the limits
// of the main window's fields.
void CurvePage::curveKindChanged() {
    const bool overGain = curveKind() == charts::CurveKind::DetectionOverGain;
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo, ui.curveStep})
        field->SetMax(overGain ? detector::kMaxGain : detector::kMaxThreshold);
    if (overGain) {
        ui.curveFrom->SetVal(0);
        ui.curveTo->SetVal(20);
        ui.curveStep->SetVal(0.5);
    } else {
        ui.curveFrom->SetVal(0);
        ui.curveTo->SetVal(60);
        ui.curveStep->SetVal(1);
    }
    ui.curveGains->setEnabled(curveKind() == charts::CurveKind::Roc);
    ui.curveGainsLabel->setEnabled(curveKind() == charts::CurveKind::Roc);
}

std::vector<double> CurvePage::curveRange() const {
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo, ui.curveStep})
        field->GetModify();
    const detector::analysis::ValueRange range =
        detector::analysis::valueRange(ui.curveFrom->Val(), ui.curveTo->Val(), ui.curveStep->Val());
    if (range.error != detector::analysis::RangeError::None)
        throw std::runtime_error("Диапазон задан неверно: нужны «от» не больше «до», шаг больше "
                                 "нуля и не больше 10001 значения.");
    return range.values;
}

std::vector<double> CurvePage::moreGains() const {
    std::vector<double> gains;
    if (curveKind() != charts::CurveKind::Roc)
        return gains;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& part : ui.curveGains->text().split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double k = russian.toDouble(part.trimmed(), &ok);
        if (!ok || k < 0 || k > detector::kMaxGain)
            throw std::runtime_error(
                QStringLiteral("Недопустимое значение K «%1»: допускается число от 0 до 1000.")
                    .arg(part.trimmed())
                    .toStdString());
        gains.push_back(k);
    }
    return gains;
}

void CurvePage::run() {
    ui.curveGain->GetModify();
    ui.curveThreshold->GetModify();
    std::vector<detector::analysis::SeriesRequest> requests =
        charts::curveRequests(curveKind(), seed(), ui.curveRuns->value(), ui.curveGain->Val(),
                              ui.curveThreshold->Val(), curveRange(), moreGains());
    const SweptRange range{ui.curveFrom->Val(), ui.curveTo->Val(), ui.curveStep->Val()};
    m_runningSeries.clear();
    for (auto& request : requests) {
        request.path = measurePath();
        request.threads = runThreads();
        m_runningSeries.push_back({journalKind(curveKind()), request.seed, request.runs,
                                   request.gains.front(), request.thresholds.front(), range, 0});
    }
    auto result = std::make_shared<std::vector<detector::analysis::SeriesRows>>();
    m_running = result;
    m_shownKind = curveKind();
    startRun(detector::analysis::seriesRunCount(requests),
             [result, requests](const detector::analysis::RunCallback& onRun) {
                 auto sets = detector::analysis::drawSeriesInTurn(requests, onRun);
                 if (!sets)
                     return false;
                 *result = std::move(*sets);
                 return true;
             });
}

void CurvePage::runFinished(bool complete) {
    if (!complete || !m_running)
        return;
    m_curveSets = std::move(*m_running);
    m_running.reset();
    redrawCurves();
    m_shownSeries = m_runningSeries;
    for (std::size_t i = 0; i < m_shownSeries.size() && i < m_curveSets.size(); ++i)
        m_shownSeries[i].total = seriesTotal(m_curveSets[i]);
    emit runCompleted(m_shownSeries);
}

// For example «Pлт от H, K=1, серий 10» or «ROC, K=1; 2, серий 10».
QString CurvePage::fileName() const {
    if (m_shownSeries.empty())
        return ChartPage::fileName();
    const JournalSeries& first = m_shownSeries.front();
    const QString runs = QStringLiteral("серий %1").arg(first.runs);
    switch (m_shownKind) {
    case charts::CurveKind::FalseAlarmOverThreshold:
        return QStringLiteral("Pлт от H, K=%1, %2").arg(settingText(first.gain), runs);
    case charts::CurveKind::DetectionOverThreshold:
        return QStringLiteral("Pпо от H, K=%1, %2").arg(settingText(first.gain), runs);
    case charts::CurveKind::DetectionOverGain:
        return QStringLiteral("Pпо от K, H=%1, %2").arg(settingText(first.threshold), runs);
    case charts::CurveKind::Roc:
        break;
    }
    QStringList gains;
    for (const JournalSeries& s : m_shownSeries)
        gains << settingText(s.gain);
    return QStringLiteral("ROC, K=%1, %2").arg(gains.join(QStringLiteral("; ")), runs);
}

void CurvePage::setSettings(double gain, double threshold) {
    ui.curveGain->SetVal(gain);
    ui.curveThreshold->SetVal(threshold);
}

void CurvePage::redrawCurves() {
    if (m_curveSets.empty())
        return;
    showChart(charts::curveChart(m_shownKind, m_curveSets, ui.curveLog->isChecked()));
}

QByteArray CurvePage::dataCsv() const {
    return charts::curveCsv(m_shownKind, m_curveSets);
}
