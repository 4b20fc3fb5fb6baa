// The page of the student's own measurements: the journal's bench rows drawn over the theory,
// the variance over K, Pлт over H and Pпо over K, redrawn whenever the journal changes.
#pragma once

#include "chart_page.h"
#include "measured_chart.h"
#include "ui_measured_page.h"

#include <QPointer>

class JournalModel;

class MeasuredPage : public ChartPage {
    Q_OBJECT
public:
    explicit MeasuredPage(QWidget* parent = nullptr);

    Ui::MeasuredPage& form() { return ui; }
    // Draws the journal's rows from now on, as they are added and cleared.
    void showJournal(const JournalModel& journal);
    charts::MeasuredKind kind() const;
    void setKind(charts::MeasuredKind kind);
    // The figure's points as CSV; empty while the journal has none.
    QByteArray dataCsv() const override;
    // What to measure for the figure chosen, as the empty figure says it.
    QString noDataMessage() const override;

protected:
    // Redraws from the journal.
    void run() override;

private:
    detector::analysis::MeasuredFigures figures() const;
    std::uint32_t journalSeed() const;

    Ui::MeasuredPage ui;
    QPointer<const JournalModel> m_journal;
};
