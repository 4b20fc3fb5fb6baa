// The analysis window: the distributions of a trial's last output with the threshold, the
// detection curves with their intervals and theory, and the oscillogram of one trial. Its runs
// go to worker threads with models of their own, so the main window's model and readings are
// never touched. One per main window, non-modal.
#pragma once

#include "curve_chart.h"
#include "detector_model.h"
#include "distribution_chart.h"
#include "oscillogram_chart.h"
#include "run_worker.h"
#include "ui_analysis_window.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AnalysisWindow : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisWindow(QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    Ui::AnalysisWindow& form() { return ui; }
    // Shows the window, or brings it to the front when it is open already.
    void open();

    // The distributions' run with the fields' K, runs and seed, on the worker.
    void runDistribution();
    // The characteristics' run with the chosen curve, ranges, runs and seed, on the worker.
    void runCurves();
    // The next trial of the oscillogram.
    void nextTrial();

    // The current tab's chart as a picture, as it is drawn on the screen.
    QImage picture() const;
    // The chart as an SVG document.
    QByteArray svgPicture() const;
    // The current tab's data as CSV.
    QByteArray dataCsv() const;

    // Asks for a file and writes the current tab's chart, as SVG or PNG by the name's extension.
    void savePicture();
    void saveData();
    void copyPicture();

    const charts::DistributionChart* distribution() const { return m_distribution.get(); }
    const std::vector<detector::analysis::SeriesRows>& curveSets() const { return m_curveSets; }
    RunWorker& distributionWorker() { return m_distWorker; }
    RunWorker& curveWorker() { return m_curveWorker; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectHandlers();
    void distributionThresholdExit();
    void distributionFinished(bool complete);
    void curveFinished(bool complete);
    void curveKindChanged();
    void redrawCurves();
    void oscillogramChanged();
    void showOscillogram();
    std::uint32_t seedOf(QLineEdit* field) const;
    charts::CurveKind curveKind() const;
    std::vector<double> curveRange() const;
    std::vector<double> moreGains() const;
    QChartView* currentView() const;
    void setRunning(QPushButton* run, QPushButton* stop, bool running);

    Ui::AnalysisWindow ui;

    RunWorker m_distWorker;
    // What the worker draws into; read only once it has finished.
    struct DistributionRun {
        std::vector<double> noise;
        std::vector<double> signal;
        double gain = 0.0;
    };
    std::shared_ptr<DistributionRun> m_distRun;
    std::unique_ptr<charts::DistributionChart> m_distribution;

    RunWorker m_curveWorker;
    std::shared_ptr<std::vector<detector::analysis::SeriesRows>> m_curveRun;
    std::vector<detector::analysis::SeriesRows> m_curveSets;
    charts::CurveKind m_shownKind = charts::CurveKind::FalseAlarmOverThreshold;

    std::optional<detector::DetectorModel> m_oscModel;
    std::uint32_t m_oscSeed = 0;
    detector::TrialTrace m_trace;
    bool m_traceSignal = true;
};
