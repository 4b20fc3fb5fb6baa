#include "curve_page.h"

#include "application.h"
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
    for (TEditFloat* field : {ui.curveGain, ui.curveThreshold})
        connect(field, &TEditFloat::OnExit, this,
                platform::guarded(this, &CurvePage::showDefaultRange));
    connect(ui.curveGains, &QLineEdit::editingFinished, this,
            platform::guarded(this, &CurvePage::showDefaultRange));
}

charts::CurveKind CurvePage::curveKind() const {
    return static_cast<charts::CurveKind>(ui.curveKind->currentIndex());
}

// The range's fields hold gains for the curve over K and thresholds otherwise; the swept
// variable's own field has no effect then and is off. Thresholds may go below zero here, where
// the noise is, so that the curves run down to the false alarms' end.
void CurvePage::curveKindChanged() {
    const bool overGain = curveKind() == charts::CurveKind::DetectionOverGain;
    for (TEditFloat* field : {ui.curveFrom, ui.curveTo}) {
        field->SetMax(overGain ? 1000 : 5000);
        field->SetMin(overGain ? 0 : -5000);
    }
    ui.curveStep->SetMax(overGain ? 1000 : 5000);
    ui.curveFromLabel->setText(overGain ? QStringLiteral("K от") : QStringLiteral("H от"));
    ui.curveToLabel->setText(overGain ? QStringLiteral("K до") : QStringLiteral("H до"));
    ui.curveStepLabel->setText(overGain ? QStringLiteral("шаг K") : QStringLiteral("шаг H"));
    for (QWidget* w :
         {static_cast<QWidget*>(ui.curveGain), static_cast<QWidget*>(ui.curveGainLabel)})
        w->setEnabled(!overGain);
    for (QWidget* w :
         {static_cast<QWidget*>(ui.curveThreshold), static_cast<QWidget*>(ui.curveThresholdLabel)})
        w->setEnabled(overGain);
    ui.curveGains->setEnabled(curveKind() == charts::CurveKind::Roc);
    ui.curveGainsLabel->setEnabled(curveKind() == charts::CurveKind::Roc);
    showDefaultRange();
}

// The range follows the curve and the gains: a new K, or a new H over K, draws it afresh.
void CurvePage::showDefaultRange() {
    ui.curveGain->GetModify();
    ui.curveThreshold->GetModify();
    std::vector<double> gains{ui.curveGain->Val()};
    try {
        const std::vector<double> more = moreGains();
        gains.insert(gains.end(), more.begin(), more.end());
    } catch (const std::runtime_error&) {
        // A list that does not read is reported when the run starts; until then K alone counts.
    }
    const charts::CurveRange range =
        charts::defaultRange(curveKind(), gains, ui.curveThreshold->Val());
    ui.curveFrom->SetVal(range.from);
    ui.curveTo->SetVal(range.to);
    ui.curveStep->SetVal(range.step);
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
        if (!ok || k < 0 || k > 1000)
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
    const std::vector<detector::analysis::SeriesRequest> requests =
        charts::curveRequests(curveKind(), seed(), ui.curveRuns->value(), ui.curveGain->Val(),
                              ui.curveThreshold->Val(), curveRange(), moreGains());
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
}

void CurvePage::redrawCurves() {
    if (m_curveSets.empty())
        return;
    showChart(charts::curveChart(m_shownKind, m_curveSets, ui.curveLog->isChecked()));
}

QByteArray CurvePage::dataCsv() const {
    return charts::curveCsv(m_shownKind, m_curveSets);
}
