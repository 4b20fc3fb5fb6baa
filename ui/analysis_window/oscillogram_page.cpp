#include "oscillogram_page.h"

#include "charts/chart_style.h"
#include "charts/oscillogram_chart.h"
#include "platform/application.h"

OscillogramPage::OscillogramPage(QWidget* parent) : ChartPage(parent) {
    ui.setupUi(this);
    addChartAndBar(ui.oscPageLayout, QStringLiteral("Новый опыт"), Running::AtOnce);
    useSeedField(ui.oscSeed);
    connect(ui.oscSignal, &QCheckBox::toggled, this,
            platform::guarded(this, &OscillogramPage::run));
    for (TEditFloat* field : {ui.oscGain, ui.oscThreshold})
        connect(field, &TEditFloat::OnExit, this,
                platform::guarded(this, &OscillogramPage::fieldsChanged));
}

void OscillogramPage::drawFirstTrial() {
    if (m_trace.inputs.empty())
        run();
}

// A new seed in the field starts the trials from it again; otherwise the model goes on.
void OscillogramPage::run() {
    ui.oscGain->GetModify();
    const std::uint32_t from = seed();
    if (!m_model || from != m_modelSeed) {
        m_model.emplace(from, measurePath());
        m_modelSeed = from;
        m_trialNumber = 0;
    }
    ++m_trialNumber;
    m_model->useGain(ui.oscGain->Val());
    m_traceSignal = ui.oscSignal->isChecked();
    m_trace = m_model->traceTrial(m_traceSignal);
    showTrial();
}

void OscillogramPage::fieldsChanged() {
    const double gain = ui.oscGain->Val();
    ui.oscGain->GetModify();
    ui.oscThreshold->GetModify();
    // A new gain needs a new trial; a new threshold only moves its line.
    if (ui.oscGain->Val() != gain || m_trace.inputs.empty())
        run();
    else
        showTrial();
}

void OscillogramPage::showTrial() {
    auto chart = charts::oscillogramChart(m_trace, m_traceSignal, ui.oscThreshold->Val());
    // The values the trial was drawn with: K, H, and which trial of which seed.
    chart->setTitle(
        chart->title() +
        QStringLiteral("<br>K = %1, H = %2 мВ, опыт %3 от начального значения %4")
            .arg(charts::numberText(m_model->FGain), charts::numberText(ui.oscThreshold->Val()))
            .arg(m_trialNumber)
            .arg(m_modelSeed));
    showChart(std::move(chart));
}

// A trial drawn at another K is drawn again at the new one.
void OscillogramPage::setSettings(double gain, double threshold) {
    const bool newGain = ui.oscGain->Val() != gain;
    ui.oscGain->SetVal(gain);
    ui.oscThreshold->SetVal(threshold);
    if (m_trace.inputs.empty())
        return;
    if (newGain)
        run();
    else
        showTrial();
}

// For example «Осциллограмма, K=1, H=25».
QString OscillogramPage::fileName() const {
    return QStringLiteral("%1, K=%2, H=%3")
        .arg(ChartPage::fileName(), settingText(ui.oscGain->Val()),
             settingText(ui.oscThreshold->Val()));
}

QByteArray OscillogramPage::dataCsv() const {
    return charts::oscillogramCsv(m_trace, m_traceSignal, ui.oscThreshold->Val());
}
