// The page of the detection curves: the false alarms or detections over the threshold, the
// detections over K, or the detection characteristic for one K or several, each measured over a
// range with its 95 % band and drawn beside its theory.
#pragma once

#include "chart_page.h"
#include "charts/curve_chart.h"
#include "ui_curve_page.h"

#include <memory>
#include <vector>

class CurvePage : public ChartPage {
    Q_OBJECT
public:
    // The page's parameters as a whole, for setting the page up from outside it.
    struct Settings {
        charts::CurveKind kind = charts::CurveKind::FalseAlarmOverThreshold;
        double gain = 1;
        double threshold = 25;
        double from = 0;
        double to = 60;
        double step = 1;
        std::vector<double> moreGains; // the further K of a characteristic
        int runs = 1;
        double falseAlarm = 0.01; // the Pлт held over q = 10/K
    };

    explicit CurvePage(QWidget* parent = nullptr);

    // Fills the fields with the settings and leaves the run to the user.
    void prepare(const Settings& settings);

    Ui::CurvePage& form() { return ui; }
    // The rows of the last complete run: one set, or one per K for a characteristic.
    const std::vector<detector::analysis::SeriesRows>& curveSets() const { return m_curveSets; }
    // The rows as the series tool writes them with --csv.
    QByteArray dataCsv() const override;
    void setSettings(double gain, double threshold) override;
    QString fileName() const override;
    QStringList replayCommands() const override;
    // The false alarms over H on a logarithmic scale, as the lab's task asks for them; the other
    // curves as shown.
    ReportFigure reportFigure() const override;

protected:
    // Draws the chosen curve's series over the range, on the worker.
    void run() override;
    void runFinished(bool complete) override;

private:
    charts::CurveKind curveKind() const;
    void curveKindChanged();
    void showDefaultRange();
    void redrawCurves();
    std::vector<double> curveRange() const;
    std::vector<double> moreGains() const;
    double heldFalseAlarm() const;

    static QString parametersText(const std::vector<detector::analysis::SeriesRequest>& requests);

    Ui::CurvePage ui;
    std::shared_ptr<std::vector<detector::analysis::SeriesRows>> m_running;
    // The running requests as the series commands that replay them, their totals still zero.
    std::vector<session::Series> m_runningSeries;
    // The series of the curves shown.
    std::vector<session::Series> m_shownSeries;
    std::vector<detector::analysis::SeriesRows> m_curveSets;
    charts::CurveKind m_shownKind = charts::CurveKind::FalseAlarmOverThreshold;
    // The values held fixed, as the chart's title says them: of the run going and of the curves
    // shown.
    QString m_runningParameters;
    QString m_shownParameters;
};
