#include "verify_window.h"

#include "arguments/command_arguments.h"
#include "arguments/quoted_argument.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/open_dialog.h"

#include <QColor>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace {

enum Column { FileColumn, NumberColumn, LineColumn, ResultColumn, DetailColumn, ColumnCount };

// Words say the verdict; the colours only help the eye.
QColor outcomeColour(journal::Outcome outcome) {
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

// Text from a handed-in file (its name, its cells and what the check says of them) with its
// control characters escaped, as detector-measure verify shows it.
QString shown(std::string_view text) {
    const std::string escaped = arguments::shownText(text);
    return QString::fromUtf8(escaped.data(), static_cast<qsizetype>(escaped.size()));
}

QString shown(const QString& text) {
    return shown(text.toStdString());
}

} // namespace

VerifyWindow::VerifyWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    ui.verdictTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui.verdictTable->horizontalHeader()->setStretchLastSection(true);
    // One line of text a row, so that a screen holds many rows.
    ui.verdictTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connectHandlers();
}

void VerifyWindow::connectHandlers() {
    const auto guard = [this](void (VerifyWindow::*handler)()) {
        return platform::guarded(this, handler);
    };
    connect(ui.openButton, &QPushButton::clicked, this, guard(&VerifyWindow::openFiles));
    connect(ui.stopButton, &QPushButton::clicked, this, guard(&VerifyWindow::stopCheck));
    connect(ui.copyButton, &QPushButton::clicked, this, guard(&VerifyWindow::copyVerdicts));
    connect(&m_worker, &VerifyWorker::fileUnreadable, this, &VerifyWindow::showUnreadable);
    connect(&m_worker, &VerifyWorker::rowsToCheck, this, [this](long total) {
        m_total = total;
        ui.progressBar->setMaximum(static_cast<int>(std::max(total, 1L)));
    });
    connect(&m_worker, &VerifyWorker::verdict, this, &VerifyWindow::addVerdict);
    connect(&m_worker, &VerifyWorker::finished, this, &VerifyWindow::showEnd);
}

void VerifyWindow::open() {
    show();
    raise();
    activateWindow();
}

void VerifyWindow::openFiles() {
    const QStringList paths = platform::runOpenDialog(
        {QStringLiteral("Проверка журнала"), QStringLiteral("Журналы CSV (*.csv)")});
    if (!paths.isEmpty())
        checkFiles(paths);
}

void VerifyWindow::checkFiles(const QStringList& paths) {
    m_worker.stop();
    ui.verdictTable->setRowCount(0);
    ui.summaryText->clear();
    m_total = 0;
    m_done = 0;
    m_unreadable = 0;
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
    ui.stopButton->setEnabled(checking);
}

void VerifyWindow::addVerdict(const QString& name, const journal::JournalRow& row,
                              const journal::Verdict& verdict) {
    const int at = ui.verdictTable->rowCount();
    ui.verdictTable->insertRow(at);
    const QString cells[ColumnCount] = {shown(name), shown(row.number), QString::number(row.line),
                                        shown(journal::outcomeWord(verdict.outcome)),
                                        shown(journal::verdictDetail(verdict))};
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (column == ResultColumn || column == DetailColumn)
            item->setForeground(outcomeColour(verdict.outcome));
        ui.verdictTable->setItem(at, column, item);
    }
    ++m_done;
    ui.progressBar->setValue(static_cast<int>(m_done));
    ui.statusLabel->setText(QStringLiteral("Проверено строк: %1 из %2").arg(m_done).arg(m_total));
}

void VerifyWindow::showUnreadable(const QString& name, const QString& reason) {
    ++m_unreadable;
    ui.summaryText->appendPlainText(
        shown(QStringLiteral("%1: не прочитан — %2").arg(name, reason)));
}

void VerifyWindow::showEnd(bool complete) {
    setChecking(false);
    if (!complete) {
        ui.statusLabel->setText(QStringLiteral("Проверка остановлена: проверено строк %1 из %2")
                                    .arg(m_done)
                                    .arg(m_total));
        return;
    }
    ui.progressBar->setValue(ui.progressBar->maximum());
    std::size_t mismatching = 0;
    std::size_t unchecked = 0;
    for (const journal::CheckedFile& file : m_worker.files()) {
        const journal::FileCounts counts = journal::countVerdicts(file.verdicts);
        mismatching += counts.mismatching;
        unchecked += counts.unchecked;
        ui.summaryText->appendPlainText(shown(file.name + ": " + journal::summaryText(file)));
        for (const std::string& warning : journal::fileWarnings(file))
            ui.summaryText->appendPlainText(shown("Внимание: " + warning));
    }
    for (const std::string& warning : journal::crossFileWarnings(m_worker.files()))
        ui.summaryText->appendPlainText(shown("Внимание: " + warning));
    ui.statusLabel->setText(
        QStringLiteral("Проверка окончена: строк %1, не совпадают %2, не проверяются %3, "
                       "файлов не прочитано %4")
            .arg(m_done)
            .arg(mismatching)
            .arg(unchecked)
            .arg(m_unreadable));
}

QString VerifyWindow::verdictsTsv() const {
    const auto field = [](QString text) { return text.replace(u'\t', u' ').replace(u'\n', u' '); };
    QString text;
    for (int column = 0; column < ColumnCount; ++column)
        text += (column ? QStringLiteral("\t") : QString()) +
                ui.verdictTable->horizontalHeaderItem(column)->text();
    text += u'\n';
    for (int row = 0; row < ui.verdictTable->rowCount(); ++row) {
        for (int column = 0; column < ColumnCount; ++column)
            text += (column ? QStringLiteral("\t") : QString()) +
                    field(ui.verdictTable->item(row, column)->text());
        text += u'\n';
    }
    return text;
}

void VerifyWindow::copyVerdicts() {
    platform::copyTextToClipboard(verdictsTsv());
}
