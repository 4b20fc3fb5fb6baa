/*
 * Runs the window that checks handed-in journals. Files picked one by one or found in a folder go
 * to m_worker, whose signals drive the progress bar. Only a run that finishes complete merges its
 * files into the kept list. takeResults regrades every kept file together, then rebuilds the
 * students' table and the summary. Selecting a student fills the rows table. m_checked and
 * m_checkedPaths stay index-aligned, and m_grades holds the graded read files first, followed by
 * one unchecked grade per unreadable file. fillRows takes a grade index below m_checked.size() as
 * a read file's index and any higher one as an unreadable file's.
 */
#include "verify_window.h"

#include "arguments/command_arguments.h"
#include "arguments/quoted_argument.h"
#include "journal_check/grade_sheet.h"
#include "journal_check/handed_in_file.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidgetItem>

#include <algorithm>

namespace {

// Columns of the rows table in the order fillRows fills them. RowColumnCount sizes the cell array
// and bounds the loops that fill and copy it.
enum RowColumn { NumberColumn, LineColumn, ResultColumn, DetailColumn, RowColumnCount };

// The students' table keeps the sheet's columns; on screen the long digest goes last.
constexpr int kOutsideColumn = 5;
// Indexes in the sheet's own column order, which items are set by. The constructor moves only the
// digest's visual section.
constexpr int kDigestColumn = 6;

// Words say the verdict; the colours only help the eye.
QColor outcomeColour(journal::Outcome outcome) {
    // Unchecked falls through to the grey after the switch.
    switch (outcome) {
    case journal::Outcome::Match:
        return QColor(0x1B, 0x7F, 0x3B);
    case journal::Outcome::Mismatch:
        return QColor(0xC0, 0x1C, 0x28);
    case journal::Outcome::Unchecked:
        break;
    }
    return QColor(0x70, 0x70, 0x70);
}

QColor verdictColour(journal::GradeKind kind) {
    const journal::RgbColour colour = journal::gradeColour(kind);
    return QColor(colour.red, colour.green, colour.blue);
}

// Text from a handed-in file (its name, its cells and what the check says of them) with its
// control characters escaped, as detector-measure verify shows it.
QString shown(std::string_view text) {
    const std::string escaped = arguments::shownText(text);
    return QString::fromUtf8(escaped.data(), static_cast<qsizetype>(escaped.size()));
}

QString shown(const QString& text) {
    return shown(text.toStdString());
}

// An unreadable file's grade is labelled by its name alone, without the folder.
std::string fileName(const QString& path) {
    return QFileInfo(path).fileName().toStdString();
}

// Each column fits its widest text, and the last one takes whatever width remains.
void setUpTable(QTableWidget& table, int lineHeight) {
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.horizontalHeader()->setStretchLastSection(true);
    // One line of text a row, so that a screen holds many rows.
    table.verticalHeader()->setDefaultSectionSize(lineHeight);
}

} // namespace

VerifyWindow::VerifyWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    // One text line plus 6 pixels of padding per row.
    const int lineHeight = fontMetrics().height() + 6;
    setUpTable(*ui.studentTable, lineHeight);
    setUpTable(*ui.verdictTable, lineHeight);
    QHeaderView& studentHeader = *ui.studentTable->horizontalHeader();
    // moveSection changes only the visual order, so fillStudents still fills logical column
    // kDigestColumn. The last section then no longer stretches, since the digest shown last is
    // wide already.
    studentHeader.moveSection(kDigestColumn, ui.studentTable->columnCount() - 1);
    studentHeader.setStretchLastSection(false);
    // fillStudents turns sorting off while it fills, so rows do not move under it.
    ui.studentTable->sortByColumn(0, Qt::AscendingOrder);
    ui.studentTable->setSortingEnabled(true);
    // The students' table first: a class's lines are what the teacher reads.
    ui.splitter->setStretchFactor(0, 3);
    ui.splitter->setStretchFactor(1, 2);
    ui.splitter->setStretchFactor(2, 1);
    connectHandlers();
}

void VerifyWindow::connectHandlers() {
    // Buttons and selection changes reach their handlers through platform::guarded; the worker's
    // signals connect directly.
    const auto guard = [this](void (VerifyWindow::*handler)()) {
        return platform::guarded(this, handler);
    };
    connect(ui.openButton, &QPushButton::clicked, this, guard(&VerifyWindow::openFiles));
    connect(ui.openFolderButton, &QPushButton::clicked, this, guard(&VerifyWindow::openFolder));
    connect(ui.stopButton, &QPushButton::clicked, this, guard(&VerifyWindow::stopCheck));
    connect(ui.saveSheetButton, &QPushButton::clicked, this, guard(&VerifyWindow::saveSheet));
    connect(ui.copyButton, &QPushButton::clicked, this, guard(&VerifyWindow::copyVerdicts));
    connect(ui.studentTable, &QTableWidget::itemSelectionChanged, this,
            guard(&VerifyWindow::fillRows));
    connect(ui.onlyMismatches, &QCheckBox::toggled, this, guard(&VerifyWindow::fillRows));
    connect(&m_worker, &VerifyWorker::fileUnreadable, this, &VerifyWindow::noteUnreadable);
    // The maximum is at least 1. A check of zero rows then ends on a full bar, instead of the busy
    // indicator that Qt shows for a 0 to 0 range.
    connect(&m_worker, &VerifyWorker::rowsToCheck, this, [this](long total) {
        m_total = total;
        ui.progressBar->setMaximum(static_cast<int>(std::max(total, 1L)));
    });
    connect(&m_worker, &VerifyWorker::rowChecked, this, &VerifyWindow::countRow);
    connect(&m_worker, &VerifyWorker::finished, this, &VerifyWindow::showEnd);
}

void VerifyWindow::open() {
    show();
    raise();
    activateWindow();
}

void VerifyWindow::openFiles() {
    const QStringList paths = platform::runOpenDialog(
        {QStringLiteral("Проверка журнала"),
         QStringLiteral("Журналы (*.csv *.xlsx *.ods *.CSV *.XLSX *.ODS)"), false});
    if (!paths.isEmpty())
        checkFiles(paths);
}

void VerifyWindow::openFolder() {
    const QStringList folders =
        platform::runOpenDialog({QStringLiteral("Проверка журналов папки"), QString(), true});
    if (folders.isEmpty())
        return;
    QStringList paths;
    // The folder's path is encoded for the file system before the journal library searches it, and
    // each path found is decoded back.
    for (const std::string& path : journal::journalsInFolder(QFile::encodeName(folders.front()).toStdString()))
        paths << QFile::decodeName(QByteArray::fromStdString(path));
    // A folder with no journals stops here, leaving the list and any running check untouched.
    if (paths.isEmpty()) {
        platform::showMessage(QStringLiteral("В папке %1 нет файлов журнала .csv, .xlsx и .ods.")
                                  .arg(shown(folders.front())));
        return;
    }
    checkFiles(paths);
}

void VerifyWindow::checkFiles(const QStringList& paths) {
    // A check still running is stopped first. Its results never join the list, since takeResults
    // runs only when showEnd gets a complete run.
    m_worker.stop();
    m_newUnreadable.clear();
    m_total = 0;
    m_done = 0;
    ui.progressBar->setValue(0);
    ui.statusLabel->setText(QStringLiteral("Проверка: файлов %1…").arg(paths.size()));
    setChecking(true);
    m_worker.start(paths, arguments::workThreads());
}

void VerifyWindow::stopCheck() {
    m_worker.stop();
}

void VerifyWindow::setChecking(bool checking) {
    ui.openButton->setEnabled(!checking);
    ui.openFolderButton->setEnabled(!checking);
    ui.stopButton->setEnabled(checking);
}

void VerifyWindow::noteUnreadable(const QString& path, const QString& reason) {
    m_newUnreadable.emplace_back(path, reason);
}

// Called once per rowChecked signal; the bar's value follows m_done.
void VerifyWindow::countRow() {
    ++m_done;
    ui.progressBar->setValue(static_cast<int>(m_done));
    ui.statusLabel->setText(QStringLiteral("Проверено строк: %1 из %2").arg(m_done).arg(m_total));
}

void VerifyWindow::showEnd(bool complete) {
    setChecking(false);
    // A stopped run merges nothing. Its unreadable files stay in m_newUnreadable until the next
    // checkFiles clears them.
    if (!complete) {
        ui.statusLabel->setText(
            QStringLiteral("Проверка остановлена: проверено строк %1 из %2; файлы этой проверки "
                           "не добавлены")
                .arg(m_done)
                .arg(m_total));
        return;
    }
    ui.progressBar->setValue(ui.progressBar->maximum());
    // Both counts are taken before takeResults, which clears m_newUnreadable.
    const std::size_t read = m_worker.files().size();
    const std::size_t unreadable = m_newUnreadable.size();
    takeResults();
    ui.statusLabel->setText(QStringLiteral("Проверка окончена: файлов прочитано %1, не прочитано "
                                           "%2, строк проверено %3; в списке файлов %4")
                                .arg(read)
                                .arg(unreadable)
                                .arg(m_done)
                                .arg(m_grades.size()));
}

// The check's files join the list, each in the place of its earlier line if it had one, and
// every line is graded again: a copy pair may span files opened at different times.
void VerifyWindow::takeResults() {
    // Files of this check are first removed from the kept and unreadable lists. A reopened file is
    // then not listed twice, and a file that was unreadable before but read now loses its
    // unreadable line.
    for (const QString& path : m_worker.paths())
        forget(path);
    for (const auto& [path, reason] : m_newUnreadable)
        forget(path);
    // The first file of this check is taken as its grade index too. For example, with 3 files kept
    // and 2 new, grade 3 is selected.
    const std::size_t firstNew = m_checked.size();
    m_checked.insert(m_checked.end(), m_worker.files().begin(), m_worker.files().end());
    m_checkedPaths << m_worker.paths();
    m_unreadable.insert(m_unreadable.end(), m_newUnreadable.begin(), m_newUnreadable.end());
    m_newUnreadable.clear();

    // Unreadable files' grades follow all the read ones, in m_unreadable's order.
    m_grades = journal::gradeFiles(m_checked);
    for (const auto& [path, reason] : m_unreadable)
        m_grades.push_back(journal::uncheckedGrade(fileName(path), reason.toStdString(), {}));
    // When nothing new was read, the last grade (an unreadable file) is selected, or -1 for an
    // empty list.
    const int selected = firstNew < m_checked.size()
                             ? static_cast<int>(firstNew)
                             : static_cast<int>(m_grades.size()) - 1;
    fillStudents(selected);
    fillSummary();
}

void VerifyWindow::forget(const QString& path) {
    // Removing at the same index from both lists keeps m_checkedPaths and m_checked aligned.
    if (const qsizetype at = m_checkedPaths.indexOf(path); at >= 0) {
        m_checkedPaths.removeAt(at);
        m_checked.erase(m_checked.begin() + at);
    }
    std::erase_if(m_unreadable, [&](const auto& file) { return file.first == path; });
}

void VerifyWindow::fillStudents(int selected) {
    QTableWidget& table = *ui.studentTable;
    // While sorting is on, a row moves as soon as its sort column gets an item, and later setItem
    // calls would land in the wrong row.
    table.setSortingEnabled(false);
    table.clearContents();
    table.setRowCount(static_cast<int>(m_grades.size()));
    for (int row = 0; row < table.rowCount(); ++row) {
        const journal::StudentGrade& grade = m_grades[static_cast<std::size_t>(row)];
        const std::vector<std::string> cells = journal::gradeCells(grade);
        for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
            auto* item = new QTableWidgetItem;
            // Stored as a number so sorting puts 10 after 9 rather than after 1.
            if (column == kOutsideColumn)
                item->setData(Qt::DisplayRole, static_cast<qulonglong>(grade.outsideInterval));
            else
                item->setText(shown(cells[static_cast<std::size_t>(column)]));
            // The verdict may run past the window's edge: the whole of it on hovering.
            if (column == static_cast<int>(cells.size()) - 1)
                item->setToolTip(item->text());
            // UserRole keeps the row's index into m_grades, which survives sorting and is what
            // selectedGrade reads.
            item->setData(Qt::UserRole, row);
            item->setForeground(verdictColour(grade.kind));
            table.setItem(row, column, item);
        }
    }
    table.setSortingEnabled(true);
    // Selecting the row also fires fillRows. The direct call below refreshes the rows pane even
    // when nothing gets selected, as with -1.
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.item(row, 0)->data(Qt::UserRole).toInt() == selected)
            table.selectRow(row);
    fillRows();
}

int VerifyWindow::selectedGrade() const {
    const QList<QTableWidgetItem*> items = ui.studentTable->selectedItems();
    // Every cell of a row carries the same index, so any selected item will do; -1 when nothing is
    // selected.
    return items.isEmpty() ? -1 : items.front()->data(Qt::UserRole).toInt();
}

// The selected file's rows with their verdicts, or only those that differ from their replay or
// are not checked.
void VerifyWindow::fillRows() {
    QTableWidget& table = *ui.verdictTable;
    table.setRowCount(0);
    const int selected = selectedGrade();
    if (selected < 0) {
        ui.rowsTitle->setText(QStringLiteral("Строки журнала"));
        return;
    }
    const QString name = shown(m_grades[static_cast<std::size_t>(selected)].file);
    // Indexes past the read files belong to unreadable files, which have no rows to show.
    if (static_cast<std::size_t>(selected) >= m_checked.size()) {
        ui.rowsTitle->setText(QStringLiteral("Строки журнала %1: файл не прочитан").arg(name));
        return;
    }
    const journal::CheckedFile& file = m_checked[static_cast<std::size_t>(selected)];
    // Stops at whichever is shorter, the rows or the verdicts.
    for (std::size_t i = 0; i < file.journal.rows.size() && i < file.verdicts.size(); ++i) {
        const journal::Verdict& verdict = file.verdicts[i];
        // With the box ticked, only matches are hidden; unchecked rows stay.
        if (ui.onlyMismatches->isChecked() && verdict.outcome == journal::Outcome::Match)
            continue;
        const journal::JournalRow& row = file.journal.rows[i];
        const int at = table.rowCount();
        table.insertRow(at);
        const QString cells[RowColumnCount] = {shown(row.number), QString::number(row.line),
                                               shown(journal::outcomeWord(verdict.outcome)),
                                               shown(journal::verdictDetail(verdict))};
        for (int column = 0; column < RowColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == ResultColumn || column == DetailColumn)
                item->setForeground(outcomeColour(verdict.outcome));
            table.setItem(at, column, item);
        }
    }
    // The total counts every row of the file, hidden ones included.
    ui.rowsTitle->setText(QStringLiteral("Строки журнала %1: показано %2 из %3")
                              .arg(name)
                              .arg(table.rowCount())
                              .arg(file.journal.rows.size()));
}

// Unreadable files come first, then each read file's summary and warnings, then the warnings about
// all files together. The copy explanation is added once if any grade lists copies.
void VerifyWindow::fillSummary() {
    ui.summaryText->clear();
    for (const auto& [path, reason] : m_unreadable)
        ui.summaryText->appendPlainText(
            shown(QStringLiteral("%1: не прочитан — %2").arg(QFileInfo(path).fileName(), reason)));
    for (const journal::CheckedFile& file : m_checked) {
        ui.summaryText->appendPlainText(shown(file.name + ": " + journal::summaryText(file)));
        for (const std::string& warning : journal::fileWarnings(file))
            ui.summaryText->appendPlainText(shown("Внимание: " + warning));
    }
    for (const std::string& warning : journal::seedWarnings(m_checked))
        ui.summaryText->appendPlainText(shown("Внимание: " + warning));
    if (std::any_of(m_grades.begin(), m_grades.end(),
                    [](const journal::StudentGrade& grade) { return !grade.copies.empty(); }))
        ui.summaryText->appendPlainText(QString::fromStdString(journal::copyExplanation()));
}

void VerifyWindow::saveSheet() {
    // Nothing to save before a check has finished complete.
    if (m_grades.empty()) {
        platform::showMessage(QStringLiteral("Таблица пуста: сначала откройте файлы журнала."));
        return;
    }
    const std::optional<QString> path = platform::runSaveDialog(
        {QStringLiteral("csv"), QStringLiteral("Таблица CSV (*.csv);;Книга Excel (*.xlsx)"),
         QStringLiteral("Проверка журналов.csv"), false});
    if (!path)
        return;
    // An empty string means the sheet was written; any other text is shown as the reason.
    const std::string problem =
        journal::writeGradeSheet(QFile::encodeName(*path).toStdString(), m_grades);
    if (!problem.empty())
        platform::showMessage(QStringLiteral("Таблица не сохранена в %1: %2")
                                  .arg(*path, QString::fromStdString(problem)));
}

// Copies the rows table as shown, with the header line first and tabs between cells. Tabs and line
// breaks inside a cell become spaces, so each row stays one line of the paste.
QString VerifyWindow::verdictsTsv() const {
    const auto field = [](QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' '); };
    QString text;
    for (int column = 0; column < RowColumnCount; ++column)
        text += (column ? QStringLiteral("\t") : QString()) +
                ui.verdictTable->horizontalHeaderItem(column)->text();
    text += u'\n';
    for (int row = 0; row < ui.verdictTable->rowCount(); ++row) {
        for (int column = 0; column < RowColumnCount; ++column)
            text += (column ? QStringLiteral("\t") : QString()) +
                    field(ui.verdictTable->item(row, column)->text());
        text += u'\n';
    }
    return text;
}

// The clipboard gets the tab-separated text, which pastes into a spreadsheet as columns.
void VerifyWindow::copyVerdicts() {
    platform::copyTextToClipboard(verdictsTsv());
}
