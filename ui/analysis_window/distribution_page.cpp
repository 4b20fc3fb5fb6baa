/*
 * Draws a number of noise-only and signal trials at one K on the worker, keeps their outputs and
 * shows them as histograms with a threshold that can move afterwards. run reads K and the seed,
 * records the series and lets the worker fill a shared Outputs; runFinished, only after a complete
 * run, sorts the outputs, counts those above H into the series' total, gives them to a
 * DistributionChart and reports the series. Later threshold changes go to that chart without a new
 * run, and the file name, replay command and CSV read the shown series and chart.
 */
#include "distribution_page.h"

#include "analysis/parallel_draws.h"
#include "analysis/series.h"
#include "analysis/trial_draws.h"
#include "arguments/command_arguments.h"
#include "platform/application.h"
#include "session/journal_format.h"

#include <utility>

DistributionPage::DistributionPage(QWidget* parent) : ChartPage(parent) {
    ui.setupUi(this);
    addChartAndBar(ui.distPageLayout, QStringLiteral("Запустить"), Running::OnWorker);
    useSeedField(ui.distSeed);
    // Leaving H only moves the threshold over the outputs already kept.
    connect(ui.distThreshold, &TEditFloat::OnExit, this,
            platform::guarded(this, &DistributionPage::thresholdExit));
}

void DistributionPage::run() {
    ui.distGain->GetModify();
    const long runs = ui.distRuns->value();
    auto result = std::make_shared<Outputs>();
    // K is read here and stored with the outputs, so the worker and runFinished both use the value
    // the run started with.
    result->gain = ui.distGain->Val();
    const std::uint32_t from = seed();
    m_running = result;
    // The threshold and total stay 0 until runFinished knows them.
    m_runningSeries = {session::Series::Kind::Distribution, from, runs, result->gain, 0, {}, 0};
    // The noise-only trials first, then as many with the signal, as an ROC series draws them.
    startRun(2 * runs,
             [result, from, runs, path = measurePath(),
              threads = arguments::workThreads()](const detector::analysis::RunCallback& onRun) {
                 // The model is built on the worker from the seed and path, and is only used when
                 // one thread draws.
                 detector::DetectorModel model(from, path);
                 model.useGain(result->gain);
                 const detector::analysis::DrawStart start{from, path, result->gain, threads};
                 // With more than one thread the draws go side by side from the same start;
                 // otherwise the model draws them in turn.
                 auto outputs = threads > 1
                                    ? detector::analysis::rocOutputsSideBySide(start, runs, onRun)
                                    : detector::analysis::rocOutputs(model, runs, onRun);
                 if (!outputs)
                     return false;
                 result->noise = std::move(outputs->noise);
                 result->signal = std::move(outputs->signal);
                 return true;
             });
}

void DistributionPage::runFinished(bool complete) {
    if (!complete || !m_running)
        return;
    // H is read when the run ends, not when it starts.
    ui.distThreshold->GetModify();
    session::Series series = m_runningSeries;
    series.threshold = ui.distThreshold->Val();
    // The order of the outputs is no part of a histogram.
    detector::analysis::sortOutputs(m_running->noise);
    detector::analysis::sortOutputs(m_running->signal);
    // The total counts outputs above H in both sets: 3 noise and 9 signal outputs above H give 12.
    series.total = detector::analysis::countAbove(m_running->noise, series.threshold) +
                   detector::analysis::countAbove(m_running->signal, series.threshold);
    // The outputs are moved into the chart, and the emptied running result is dropped afterwards.
    m_distribution = std::make_unique<charts::DistributionChart>(
        std::move(m_running->noise), std::move(m_running->signal), m_running->gain,
        ui.distThreshold->Val(), series.seed);
    m_running.reset();
    // m_distribution is kept after its chart is shown, because setThreshold and dataCsv still use
    // it.
    showChart(std::unique_ptr<QChart>(m_distribution->release()));
    m_shownSeries = series;
    emit runCompleted({series});
}

QStringList DistributionPage::replayCommands() const {
    // Before the first complete run there is nothing to replay.
    if (!m_shownSeries)
        return {};
    return {QString::fromStdString(session::seriesCommand(*m_shownSeries))};
}

// For example «Распределение, K=2,5, серий 10».
QString DistributionPage::fileName() const {
    if (!m_shownSeries)
        return ChartPage::fileName();
    return QStringLiteral("%1, K=%2, серий %3")
        .arg(ChartPage::fileName(), settingText(m_shownSeries->gain))
        .arg(m_shownSeries->runs);
}

void DistributionPage::setSettings(double gain, double threshold) {
    ui.distGain->SetVal(gain);
    ui.distThreshold->SetVal(threshold);
    // Without a chart, only the fields change.
    if (m_distribution)
        m_distribution->setThreshold(threshold);
}

// The threshold is counted again from the kept outputs, without a new run.
void DistributionPage::thresholdExit() {
    ui.distThreshold->GetModify();
    if (m_distribution)
        m_distribution->setThreshold(ui.distThreshold->Val());
}

QByteArray DistributionPage::dataCsv() const {
    // Before the first complete run the CSV is empty.
    return m_distribution ? m_distribution->csv() : QByteArray();
}
