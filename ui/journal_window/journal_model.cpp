/*
 * Keeps the whole session, including cleared entries, beside a cache of the shown rows: their
 * cells and their bench measurements. A new entry goes into the session first, and then into the
 * cache between beginInsertRows and endInsertRows. Clearing only moves the session's first shown
 * entry, and restoring rebuilds the cache from every entry. The student, group and variant cells
 * are read from the current values, never from the cache, both on screen and in the CSV.
 */
#include "journal_model.h"

#include "analysis/series_table.h"

#include <QVariant>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QStringList fromStd(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        list << fromStd(text);
    return list;
}

// These three columns show the session's current values rather than the cells cached when the row
// came.
bool isTypedColumn(int column) {
    return column == JournalModel::Student || column == JournalModel::Group ||
           column == JournalModel::Variant;
}

} // namespace

JournalModel::JournalModel(Clock clock, QObject* parent)
    : QAbstractTableModel(parent),
      m_clock(clock ? std::move(clock) : [] { return QTime::currentTime(); }) {}

void JournalModel::setStudent(const QString& student) {
    m_student = student;
    m_session.student = student.toStdString();
    // Every row shows the same name, so the whole column is announced as changed.
    emit dataChanged(index(0, Student), index(rowCount() - 1, Student));
}

void JournalModel::setGroup(const QString& group) {
    m_group = group;
    m_session.group = group.toStdString();
    emit dataChanged(index(0, Group), index(rowCount() - 1, Group));
}

void JournalModel::setVariant(std::optional<int> variant) {
    m_session.variant = variant;
    emit dataChanged(index(0, Variant), index(rowCount() - 1, Variant));
}

void JournalModel::add(const detector::Measurement& m) {
    append(m);
}

void JournalModel::add(const session::Series& s) {
    append(s);
}

// The row number is taken before the insert, and it counts shown rows, not session entries. The
// entry is stamped with the clock's time as HH:mm:ss.
void JournalModel::append(std::variant<detector::Measurement, session::Series> made) {
    session::appendEntry(m_session, m_clock().toString(QStringLiteral("HH:mm:ss")).toStdString(),
                         std::move(made));
    const int at = rowCount();
    beginInsertRows({}, at, at);
    showRow(m_session.entries.back());
    endInsertRows();
}

// The measurement goes in before the row is announced, so that those who hear of the row find it.
void JournalModel::showRow(const session::Entry& entry) {
    // Only measurements are collected here, and series rows add only cells. A measurement's
    // position in m_measurements therefore differs from its row once series rows are present.
    if (const auto* m = std::get_if<detector::Measurement>(&entry.made))
        m_measurements.push_back(*m);
    m_cells.push_back(fromStd(session::rowCells(m_session, entry)));
}

void JournalModel::restore(session::Session restored) {
    beginResetModel();
    m_session = std::move(restored);
    // Every restored entry is shown, even ones cleared before the file was written. Setting the
    // saved count to the entry count below makes hasUnsavedRows false until a new row comes.
    m_session.firstShown = 0;
    m_student = QString::fromStdString(m_session.student);
    m_group = QString::fromStdString(m_session.group);
    m_cells.clear();
    m_measurements.clear();
    for (const session::Entry& entry : m_session.entries)
        showRow(entry);
    m_savedEntries = m_session.entries.size();
    endResetModel();
}

void JournalModel::clear() {
    beginResetModel();
    // The entries stay in the session, so the replay text still holds them. Rows added later are
    // found through shownEntry's offset.
    m_session.firstShown = m_session.entries.size();
    m_cells.clear();
    m_measurements.clear();
    endResetModel();
}

const session::Entry& JournalModel::shownEntry(int row) const {
    // Rows count from the first shown entry. After 5 entries are cleared and 2 added, row 1 is
    // entries[6].
    return m_session.entries[m_session.firstShown + static_cast<std::size_t>(row)];
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    // The count comes from the cache, which holds only the shown rows.
    return parent.isValid() ? 0 : static_cast<int>(m_cells.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int c = index.column();
    if (role == Qt::DisplayRole) {
        if (isTypedColumn(c))
            return c == Variant
                       ? (m_session.variant ? QString::number(*m_session.variant) : QString())
                   : c == Student ? m_student
                                  : m_group;
        return m_cells[static_cast<std::size_t>(index.row())][c];
    }
    if (role == Qt::TextAlignmentRole) {
        // Text columns are left-aligned and numeric columns right-aligned.
        const bool text =
            c == Setup || c == Agreement || c == Command || c == Student || c == Group;
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const session::JournalColumn& column =
        session::journalColumns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return fromStd(std::string(column.header));
    if (role == Qt::ToolTipRole)
        return fromStd(std::string(column.toolTip));
    return {};
}

QString JournalModel::tsv(std::vector<int> rows) const {
    // Without given rows, every shown row is copied. Rows out of range are dropped before the
    // session formats them.
    if (rows.empty())
        for (int row = 0; row < rowCount(); ++row)
            rows.push_back(row);
    std::vector<std::size_t> shown;
    for (const int row : rows)
        if (row >= 0 && row < rowCount())
            shown.push_back(static_cast<std::size_t>(row));
    return fromStd(session::journalTsv(m_session, std::move(shown)));
}

// The bytes of session::journalCsv, made from the cells each row got when it came instead of
// working out every row's theory again: the recovery file is written after every new row.
QByteArray JournalModel::csv() const {
    std::vector<std::string> header;
    for (const session::JournalColumn& column : session::journalColumns())
        header.push_back(session::columnTitle(column.key));
    std::string text =
        std::string(detector::analysis::kSheetStart) + detector::analysis::sheetLine(header);
    const std::string variant = m_session.variant ? std::to_string(*m_session.variant) : "";
    // One buffer is reused for every row and overwritten column by column.
    std::vector<std::string> cells(ColumnCount);
    for (const QStringList& row : m_cells) {
        for (int c = 0; c < ColumnCount; ++c)
            cells[static_cast<std::size_t>(c)] = row[c].toStdString();
        // Who made the session is written as it is now, as the window shows it.
        cells[Student] = m_session.student;
        cells[Group] = m_session.group;
        cells[Variant] = variant;
        // The cells pass through sheetCells before they are joined, as the session's own CSV does.
        text += detector::analysis::sheetLine(session::sheetCells(cells));
    }
    return QByteArray::fromStdString(text);
}

QString JournalModel::replayCommand() const {
    // The replay covers every entry of the session, including the cleared ones.
    return fromStd(session::replayCommands(m_session));
}
