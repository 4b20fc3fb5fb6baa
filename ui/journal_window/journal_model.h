// The measurement journal: a row for every measurement of the session with the theory of the
// bench beside the reading, a row for every series command that replays a run of the analysis
// window, and the texts it gives to the clipboard, to a CSV file and to the commands that replay
// the session. Each row carries the command that replays it alone.
#pragma once

#include "measured_figures.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What one measurement of the main window gave: the setup, the gain and threshold the model ran
// with, the reading of the three instruments, and the generator's steps since seeding before it.
struct JournalMeasurement {
    detector::Setup setup = detector::Setup::Variance;
    double gain = 0.0;
    double threshold = 0.0;
    detector::Reading reading;
    std::uint64_t position = 0;
};

// FROM:TO:STEP of the setting a series sweeps, as the user gave them.
struct SweptRange {
    double from = 0.0;
    double to = 0.0;
    double step = 1.0;
};

// One `detector-measure series` command that reproduces (a part of) a completed analysis run,
// with the sum of every count in the table that command prints.
struct JournalSeries {
    enum class Kind {
        FalseAlarmOverThreshold,
        DetectionOverThreshold,
        DetectionOverGain,
        Roc,
        // The distributions' trials are those of an ROC at one threshold.
        Distribution
    };
    Kind kind = Kind::FalseAlarmOverThreshold;
    std::uint32_t seed = 0;
    long runs = 1;
    double gain = 0.0;      // the fixed K; unused over K
    double threshold = 0.0; // the fixed H over K, and the distributions' H
    SweptRange range;       // the swept H, or K over K; unused for the distributions
    std::int64_t total = 0;
};

// The series command of the tool that prints the run's table, as its journal row gives it.
QString seriesCommand(const JournalSeries& series);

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
        Seed,
        Position,
        SeriesTotal,
        Command,
        Student,
        Group,
        Variant,
        ColumnCount
    };

    // The clock stamps each row; tests give a fixed one.
    using Clock = std::function<QTime()>;
    explicit JournalModel(Clock clock = {}, QObject* parent = nullptr);

    void setSeed(std::uint32_t seed) { m_seed = seed; }
    std::uint32_t seed() const { return m_seed; }

    // Who made the session and which variant of the lab: every row and the replay text carry
    // them as they are when written. The variant is 1 to 99, or none.
    void setStudent(const QString& student);
    void setGroup(const QString& group);
    void setVariant(std::optional<int> variant);
    const QString& student() const { return m_student; }
    const QString& group() const { return m_group; }
    std::optional<int> variant() const { return m_variant; }

    // Appends the measurement's row, the reading shown as the displays show it.
    void add(const JournalMeasurement& measurement);
    // Appends the row of a series command of the analysis window.
    void add(const JournalSeries& series);
    // Removes every row. The session's measurements stay in the replay command and the numbers
    // go on, since the generator has moved on past the cleared readings.
    void clear();
    // The bench measurements of the rows shown, in their order: what the figures and the report
    // draw.
    const std::vector<detector::analysis::BenchMeasurement>& measurements() const {
        return m_measurements;
    }
    // How many measurements and series the session has made, cleared ones included.
    int measurementCount() const {
        return static_cast<int>(m_replay.size() + m_seriesCommands.size());
    }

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
    // The commands that replay the whole session, one a line: `detector-measure --seed N
    // SETUP@K@H ...` with every measurement of the main window in order, then each series
    // command in the order they were made. K and H are written so that the tool reads back the
    // very doubles the model ran with. A comment line first names the student, when one is set.
    QString replayCommand() const;

private:
    QStringList header() const;
    QString cell(int row, int column) const;
    QStringList rowCells(int row) const;
    QString studentLine() const;
    void append(const QStringList& row);

    Clock m_clock;
    std::uint32_t m_seed = 0;
    int m_nextNumber = 1;
    std::vector<QStringList> m_rows;
    std::vector<detector::analysis::BenchMeasurement> m_measurements;
    QStringList m_replay;
    QStringList m_seriesCommands;
    QString m_student;
    QString m_group;
    std::optional<int> m_variant;
};
