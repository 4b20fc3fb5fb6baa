#include "analysis_window.h"

#include "noise_source.h"
#include "window_keys.h"

#include <QChartView>
#include <QCloseEvent>

AnalysisWindow::AnalysisWindow(detector::MeasurePath path, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    // Every page starts from the same seed, taken from the clock once.
    const std::uint32_t seed = detector::clockSeed();
    for (ChartPage* page : pages()) {
        page->setSeed(seed);
        page->setMeasurePath(path);
        ui.tabs->addTab(page, page->windowTitle());
    }
    platform::closeOnEscapeAndCtrlW(*this);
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

std::vector<ReportFigure> AnalysisWindow::reportFigures() const {
    std::vector<ReportFigure> figures;
    for (const ChartPage* page :
         std::array<const ChartPage*, 3>{&m_distribution, &m_curves, &m_oscillogram}) {
        const QChart* chart = page->chartView()->chart();
        if (!chart || chart->series().isEmpty())
            continue;
        QString caption = chart->title();
        caption.replace(QStringLiteral("<br>"), QStringLiteral(". "));
        figures.push_back({page->picture(pixelsAt(kReportDpi)),
                           page->windowTitle() + QStringLiteral(": ") + caption});
    }
    return figures;
}
