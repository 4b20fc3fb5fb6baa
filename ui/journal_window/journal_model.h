// The measurement journal: a row for every measurement of the session with the theory of the
// bench beside the reading, a row for every series command that replays a run of the analysis
// window, and the texts it gives to the clipboard, to a CSV file and to the commands that replay
// the session. Each row carries the command that replays it alone.
#pragma once

#include "session/journal_format.h"
#include "session/session.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns by number: JournalModel::Student and the rest.
    using enum session::Column;

    // The clock stamps each row; tests give a fixed one.
    using Clock = std::function<QTime()>;
    explicit JournalModel(Clock clock = {}, QObject* parent = nullptr);

    void setSeed(std::uint32_t seed) { m_session.seed = seed; }
    std::uint32_t seed() const { return m_session.seed; }

    // Who made the session and which variant of the lab: every row and the replay text carry
    // them as they are when written. The variant is 1 to 99, or none.
    void setStudent(const QString& student);
    void setGroup(const QString& group);
    void setVariant(std::optional<int> variant);
    const QString& student() const { return m_student; }
    const QString& group() const { return m_group; }
    std::optional<int> variant() const { return m_session.variant; }

    // Appends the measurement's row, the reading shown as the displays show it.
    void add(const detector::Measurement& measurement);
    // Appends the row of a series command of the analysis window.
    void add(const session::Series& series);
    // Removes every row. The session's measurements stay in the replay command and the numbers
    // go on, since the generator has moved on past the cleared readings.
    void clear();
    // The bench measurements of the rows shown, in their order: what the figures and the report
    // draw.
    const std::vector<detector::Measurement>& measurements() const { return m_measurements; }
    // How many measurements and series the session has made, cleared ones included.
    int measurementCount() const { return static_cast<int>(m_session.entries.size()); }
    // The session the journal shows.
    const session::Session& record() const { return m_session; }
    // The entry the row shows.
    const session::Entry& shownEntry(int row) const;
    // Shows a session read back from a file, every row of it, as the session to go on with.
    void restore(session::Session session);
    // Whether rows are shown that no saved file holds yet: made since the last save or restore.
    bool hasUnsavedRows() const {
        return rowCount() > 0 && m_savedEntries != m_session.entries.size();
    }
    // The rows shown are in a file now.
    void markSaved() { m_savedEntries = m_session.entries.size(); }
    // The rows shown are in no file the student chose: a session recovered after a crash,
    // whose recovery file goes when the program quits.
    void markUnsaved() { m_savedEntries = 0; }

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
    void append(std::variant<detector::Measurement, session::Series> made);
    void showRow(const session::Entry& entry);

    Clock m_clock;
    session::Session m_session;
    QString m_student;
    QString m_group;
    // The cells of the rows shown, made once as each row comes; who made the session is read
    // as it is now.
    std::vector<QStringList> m_cells;
    std::vector<detector::Measurement> m_measurements;
    // How many entries the session had when it was last saved or restored.
    std::size_t m_savedEntries = 0;
};
