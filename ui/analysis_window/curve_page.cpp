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
}

void CurvePage::prepare(const Settings& settings) {
    // The kind goes first: choosing it sets the range's limits and defaults.
    ui.curveKind->setCurrentIndex(static_cast<int>(settings.kind));
    ui.curveGain->SetVal(settings.gain);
    ui.curveThreshold->SetVal(settings.threshold);
    ui.curveFrom->SetVal(settings.from);
    ui.curveTo->SetVal(settings.to);
    ui.curveStep->SetVal(settings.step);
    ui.curveRuns->setValue(settings.runs);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QStringList gains;
    for (double gain : settings.moreGains)
        gains << russian.toString(gain);
    ui.curveGains->setText(gains.join(QStringLiteral("; ")));
}

charts::CurveKind CurvePage::curveKind() const {
    return static_cast<charts::CurveKind>(ui.curveKind->currentIndex());
}

// The range's fields hold gains for the curve over K and thresholds otherwise, with the limits
// of the main window's fields.
void CurvePage::curveKindChanged() {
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
