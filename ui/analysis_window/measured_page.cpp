#include "measured_page.h"

#include "analysis/variants.h"
#include "platform/application.h"

#include <QPushButton>

MeasuredPage::MeasuredPage(QWidget* parent) : ChartPage(parent) {
    ui.setupUi(this);
    for (const charts::MeasuredKind kind : charts::kMeasuredKinds)
        ui.measuredFigure->addItem(charts::measuredName(kind));
    addChartAndBar(ui.measuredPageLayout, QStringLiteral("Обновить"), Running::AtOnce);
    // The page follows the journal by itself: nothing to run.
    bar().run->hide();
    connect(ui.measuredFigure, &QComboBox::currentIndexChanged, this,
            platform::guarded(this, &MeasuredPage::run));
    connect(ui.measuredLog, &QCheckBox::toggled, this, platform::guarded(this, &MeasuredPage::run));
    run();
}

void MeasuredPage::showJournal(const QAbstractItemModel& rows, const session::Session& session) {
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = &rows;
    m_session = &session;
    connect(&rows, &QAbstractItemModel::rowsInserted, this,
            platform::guarded(this, &MeasuredPage::run));
    connect(&rows, &QAbstractItemModel::rowsRemoved, this,
            platform::guarded(this, &MeasuredPage::run));
    connect(&rows, &QAbstractItemModel::modelReset, this,
            platform::guarded(this, &MeasuredPage::run));
    // A new variant brings its task 3's Pлт, which chooses the detections drawn over q.
    connect(&rows, &QAbstractItemModel::dataChanged, this,
            platform::guarded(this, &MeasuredPage::run));
    run();
}

charts::MeasuredKind MeasuredPage::kind() const {
    return charts::kMeasuredKinds[std::max(ui.measuredFigure->currentIndex(), 0)];
}

void MeasuredPage::setKind(charts::MeasuredKind kind) {
    ui.measuredFigure->setCurrentIndex(static_cast<int>(kind));
}

detector::analysis::MeasuredFigures MeasuredPage::figures() const {
    if (!m_rows)
        return {};
    return detector::analysis::measuredFigures(session::shownMeasurements(*m_session),
                                               taskThreeFalseAlarm());
}

// The detections over q are those at the Neyman–Pearson thresholds of the Pлт of task 3 of the
// session's variant, as the student measures them by the manual; none without a variant.
std::optional<double> MeasuredPage::taskThreeFalseAlarm() const {
    if (!m_session->variant)
        return std::nullopt;
    const std::optional<detector::analysis::Variant> variant =
        detector::analysis::findVariant(*m_session->variant);
    return variant ? std::optional<double>(variant->detectionFalseAlarm) : std::nullopt;
}

std::uint32_t MeasuredPage::journalSeed() const {
    return m_rows ? m_session->seed : 0;
}

void MeasuredPage::run() {
    ui.measuredLog->setEnabled(kind() == charts::MeasuredKind::Variance);
    showChart(charts::measuredChart(kind(), figures(), journalSeed(),
                                    ui.measuredLog->isEnabled() && ui.measuredLog->isChecked()));
}

QString MeasuredPage::noDataMessage() const {
    return charts::whatToMeasure(kind());
}

QByteArray MeasuredPage::dataCsv() const {
    return charts::measuredCsv(kind(), figures());
}
