// The page of the oscillogram: one trial's inputs and filter outputs at K, with or without the
// signal, and the threshold H. Each run is the next trial of the page's own model.
#pragma once

#include "chart_page.h"
#include "model/detector_model.h"
#include "ui_oscillogram_page.h"

#include <cstdint>
#include <optional>

class OscillogramPage : public ChartPage {
    Q_OBJECT
public:
    explicit OscillogramPage(QWidget* parent = nullptr);

    Ui::OscillogramPage& form() { return ui; }
    // Draws the first trial; once there is one, the page keeps it.
    void drawFirstTrial();
    // The trial's samples as CSV.
    QByteArray dataCsv() const override;
    void setSettings(double gain, double threshold) override;
    QString fileName() const override;

protected:
    // The next trial.
    void run() override;

private:
    void fieldsChanged();
    void showTrial();

    Ui::OscillogramPage ui;
    std::optional<detector::DetectorModel> m_model;
    std::uint32_t m_modelSeed = 0;
    detector::TrialTrace m_trace;
    bool m_traceSignal = true;
    // Which trial of the model's seed the trace is, from 1.
    long m_trialNumber = 0;
};
