#include "analysis_window.h"

#include "model/noise_source.h"
#include "model/setup.h"
#include "platform/window_keys.h"

#include <QChartView>
#include <QCloseEvent>

AnalysisWindow::AnalysisWindow(detector::MeasurePath path, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    for (ChartPage* page : pages()) {
        page->setMeasurePath(path);
        ui.tabs->addTab(page, page->windowTitle());
        connect(page, &ChartPage::runCompleted, this, &AnalysisWindow::runCompleted);
    }
    platform::closeOnEscapeAndCtrlW(*this);
    // Until the window is given its session, the clock's seed stands in for one.
    setSessionSeed(detector::clockSeed());
}

void AnalysisWindow::setSessionSeed(std::uint32_t seed, std::uint32_t runsDone) {
    m_sessionSeed = seed;
    m_runsDone = runsDone;
    for (ChartPage* page : pages())
        page->setSeed(nextRunSeed());
}

std::uint32_t AnalysisWindow::nextRunSeed() const {
    return detector::analysisRunSeed(m_sessionSeed, m_runsDone + 1);
}

// The next run's seed goes into every page's field, over any seed typed there.
void AnalysisWindow::runCompleted(const std::vector<session::Series>& series) {
    if (const auto* page = qobject_cast<const ChartPage*>(sender())) {
        ReportFigure figure = page->reportFigure();
        figure.runs = series;
        m_keptFigures.push_back(std::move(figure));
    }
    ++m_runsDone;
    for (ChartPage* page : pages())
        page->setSeed(nextRunSeed());
    emit seriesCompleted(series);
}

void AnalysisWindow::open(double gain, double threshold) {
    for (ChartPage* page : pages())
        page->setSettings(gain, threshold);
    open();
}

void AnalysisWindow::open() {
    show();
    raise();
    activateWindow();
    m_oscillogram.drawFirstTrial();
}

// Closing stops the runs: the window stays, hidden, for the next time it is opened.
void AnalysisWindow::closeEvent(QCloseEvent* event) {
    for (ChartPage* page : pages())
        page->stopRun();
    QWidget::closeEvent(event);
}
