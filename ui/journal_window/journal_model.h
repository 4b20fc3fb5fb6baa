// The measurement journal: a row for every measurement of the session with the theory of the
// bench beside the reading, and the texts it gives to the clipboard, to a CSV file and to the
// command that replays the session.
#pragma once

#include "measured_figures.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <vector>

// What one measurement of the main window gave: the setup, the gain and threshold the model ran
// with, and the reading of the three instruments.
using JournalMeasurement = detector::analysis::BenchMeasurement;

class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Number,
        Time,
        Setup,
        Gain,
        Threshold,
        Recorder,
        Trials,
        Counter,
        Estimate,
        EstimateLow,
        EstimateHigh,
        ProbabilityTheory,
        ReadingTheory,
        ReadingLow,
        ReadingHigh,
        Agreement,
        ColumnCount
    };

    // The clock stamps each row; tests give a fixed one.
    using Clock = std::function<QTime()>;
    explicit JournalModel(Clock clock = {}, QObject* parent = nullptr);

    void setSeed(std::uint32_t seed) { m_seed = seed; }
    std::uint32_t seed() const { return m_seed; }

    // Appends the measurement's row, the reading shown as the displays show it.
    void add(const JournalMeasurement& measurement);
    // Removes every row. The session's measurements stay in the replay command and the numbers
    // go on, since the generator has moved on past the cleared readings.
    void clear();
    // How many measurements the session has made, cleared ones included.
    int measurementCount() const { return static_cast<int>(m_replay.size()); }
    // The measurements of the rows shown, in their order: what the figures and the report draw.
    const std::vector<JournalMeasurement>& measurements() const { return m_measurements; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The header and the given rows (all when none are given), tab-separated, one line each,
    // with decimal commas: what a spreadsheet pastes as a table.
    QString tsv(std::vector<int> rows = {}) const;
    // The header and all rows as a CSV file for a Russian-locale spreadsheet: UTF-8 with a
    // byte-order mark, semicolons between fields, decimal commas, CRLF line ends.
    QByteArray csv() const;
    // `detector-measure --seed N SETUP@K@H ...` with every measurement of the session in order,
    // K and H written so that the tool reads back the very doubles the model ran with.
    QString replayCommand() const;

private:
    QStringList header() const;

    Clock m_clock;
    std::uint32_t m_seed = 0;
    int m_nextNumber = 1;
    std::vector<QStringList> m_rows;
    std::vector<JournalMeasurement> m_measurements;
    QStringList m_replay;
};

// A field of a semicolon-separated file: quoted, with its quotes doubled, when it holds a
// semicolon, a quote or a line break; as it is otherwise.
QString csvField(const QString& text);
