// The page of the student's own measurements: the journal's bench rows drawn over the theory,
// the variance over K, Pлт over H, Pпо over K and Pпо over q at task 3's Pлт, redrawn whenever
// the journal changes.
#pragma once

#include "chart_page.h"
#include "charts/measured_chart.h"
#include "session/session.h"
#include "ui_measured_page.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <optional>

class MeasuredPage : public ChartPage {
    Q_OBJECT
public:
    explicit MeasuredPage(QWidget* parent = nullptr);

    Ui::MeasuredPage& form() { return ui; }
    // Draws the session's shown measurements from now on, redrawn whenever the rows of the
    // journal's table are added, removed or reset. The session lives as long as the table.
    void showJournal(const QAbstractItemModel& rows, const session::Session& session);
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
    std::optional<double> taskThreeFalseAlarm() const;
    std::uint32_t journalSeed() const;

    Ui::MeasuredPage ui;
    QPointer<const QAbstractItemModel> m_rows;
    const session::Session* m_session = nullptr;
};
