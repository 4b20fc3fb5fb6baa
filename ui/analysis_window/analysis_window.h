// The analysis window: a tab for each of its pages, the distributions of a trial's last output
// with the threshold, the detection curves with their intervals and theory, and the oscillogram
// of one trial, and the student's own measurements from the journal over the theory. Their runs go
// to worker threads with models of their own, so the main window's model and readings are never
// touched. One per main window, non-modal.
#pragma once

#include "charts/report_figure.h"
#include "curve_page.h"
#include "distribution_page.h"
#include "measured_page.h"
#include "oscillogram_page.h"
#include "ui_analysis_window.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    // The window's models measure on the given path, as the main window's does.
    explicit AnalysisWindow(detector::MeasurePath path = detector::bestMeasurePath(),
                            QWidget* parent = nullptr);

    Ui::AnalysisWindow& form() { return ui; }
    DistributionPage& distributionPage() { return m_distribution; }
    CurvePage& curvePage() { return m_curves; }
    OscillogramPage& oscillogramPage() { return m_oscillogram; }
    MeasuredPage& measuredPage() { return m_measured; }

    detector::MeasurePath measurePath() const { return m_distribution.measurePath(); }

    // The seed of the session: each run's seed follows from it and the run's number
    // (analysisRunSeed), and is shown in the pages' seed fields before the run.
    // A session read back from a file has made `runsDone` runs already: the next is run
    // runsDone + 1.
    void setSessionSeed(std::uint32_t seed, std::uint32_t runsDone = 0);
    // The seed that the next completed run of the session has by the rule.
    std::uint32_t nextRunSeed() const;

    // Shows the window, or brings it to the front when it is open already.
    void open();
    // The chart of every run of the session that completed, as it was drawn then, for the
    // report: each captioned by its title, with the runs it draws.
    const std::vector<ReportFigure>& reportFigures() const { return m_keptFigures; }
    // As open(), with the pages' K and H set to the given values first.
    void open(double gain, double threshold);

signals:
    // A run of a page completed: the series commands that reproduce it.
    void seriesCompleted(const std::vector<session::Series>& series);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<ChartPage*, 4> pages() {
        return {&m_distribution, &m_curves, &m_oscillogram, &m_measured};
    }
    void runCompleted(const std::vector<session::Series>& series);

    std::vector<ReportFigure> m_keptFigures;
    std::uint32_t m_sessionSeed = 0;
    std::uint32_t m_runsDone = 0;

    // Shown in the form's tabs; each leaves its tab as it goes, before the window's children.
    DistributionPage m_distribution;
    CurvePage m_curves;
    OscillogramPage m_oscillogram;
    MeasuredPage m_measured;
    Ui::AnalysisWindow ui;
};
