// The page of the distributions: the last outputs of a run's noise-only and signal trials at K,
// drawn as histograms with their theory, and the threshold H, which moves over the kept outputs
// without a new run.
#pragma once

#include "chart_page.h"
#include "charts/distribution_chart.h"
#include "ui_distribution_page.h"

#include <memory>
#include <optional>
#include <vector>

class DistributionPage : public ChartPage {
    Q_OBJECT
public:
    explicit DistributionPage(QWidget* parent = nullptr);

    Ui::DistributionPage& form() { return ui; }
    // The chart of the last complete run; null before the first.
    const charts::DistributionChart* distribution() const { return m_distribution.get(); }
    // The histograms as CSV.
    QByteArray dataCsv() const override;
    void setSettings(double gain, double threshold) override;
    QString fileName() const override;
    QStringList replayCommands() const override;

protected:
    // Draws the fields' runs at K from the seed, on the worker.
    void run() override;
    void runFinished(bool complete) override;

private:
    void thresholdExit();

    Ui::DistributionPage ui;
    // What the worker draws into; read only once it has finished.
    struct Outputs {
        std::vector<double> noise;
        std::vector<double> signal;
        double gain = 0.0;
    };
    std::shared_ptr<Outputs> m_running;
    // The running draw as the series command that replays it; its threshold and total are
    // known once it completes.
    session::Series m_runningSeries;
    std::optional<session::Series> m_shownSeries;
    std::unique_ptr<charts::DistributionChart> m_distribution;
};
