#include "journal_window.h"

#include "application.h"
#include "atomic_file.h"
#include "clipboard.h"
#include "message_box.h"
#include "question_box.h"
#include "save_dialog.h"
#include "window_keys.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include <optional>
#include <stdexcept>

JournalWindow::JournalWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    ui.table->setModel(&m_journal);
    ui.table->setSortingEnabled(false);
    // Who and which variant stand in the header above the table; the files have them in columns.
    for (int column : {JournalModel::Student, JournalModel::Group, JournalModel::Variant})
        ui.table->setColumnHidden(column, true);
    ui.variantEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[1-9][0-9]?")), ui.variantEdit));
    ui.table->resizeColumnsToContents();
    m_copyAction.setShortcut(QKeySequence::Copy);
    m_copyAction.setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(&m_copyAction);
    platform::closeOnEscapeAndCtrlW(*this);
    connectHandlers();
}

// The view lets go of the model before either goes: the view, a child, outlives the members.
JournalWindow::~JournalWindow() {
    ui.table->setModel(nullptr);
}

void JournalWindow::connectHandlers() {
    const auto guard = [this](void (JournalWindow::*handler)()) {
        return platform::guarded(this, handler);
    };
    connect(ui.copyButton, &QPushButton::clicked, this, guard(&JournalWindow::copyRows));
    connect(&m_copyAction, &QAction::triggered, this, guard(&JournalWindow::copyRows));
    connect(ui.saveButton, &QPushButton::clicked, this, guard(&JournalWindow::saveCsv));
    connect(ui.replayButton, &QPushButton::clicked, this, guard(&JournalWindow::copyReplayCommand));
    connect(ui.clearButton, &QPushButton::clicked, this, guard(&JournalWindow::clearJournal));
    connect(ui.reportButton, &QPushButton::clicked, this, &JournalWindow::reportRequested);
    connect(ui.studentEdit, &QLineEdit::textChanged, &m_journal, &JournalModel::setStudent);
    connect(ui.groupEdit, &QLineEdit::textChanged, &m_journal, &JournalModel::setGroup);
    connect(ui.variantEdit, &QLineEdit::textChanged, this, guard(&JournalWindow::variantEdited));
    // Each new row may be wider than the columns were.
    connect(&m_journal, &QAbstractItemModel::rowsInserted, ui.table,
            [this] { ui.table->resizeColumnsToContents(); });
}

void JournalWindow::setSeed(std::uint32_t seed) {
    m_journal.setSeed(seed);
    ui.seedLabel->setText(
        QStringLiteral("Начальное значение генератора в этом сеансе: %1").arg(seed));
}

void JournalWindow::setStudent(const QString& student, const QString& group,
                               std::optional<int> variant) {
    ui.studentEdit->setText(student);
    ui.groupEdit->setText(group);
    setVariant(variant);
}

void JournalWindow::setVariant(std::optional<int> variant) {
    ui.variantEdit->setText(variant ? QString::number(*variant) : QString());
}

// The validator lets through only 1 to 99 or nothing.
void JournalWindow::variantEdited() {
    const QString text = ui.variantEdit->text();
    m_journal.setVariant(text.isEmpty() ? std::nullopt : std::optional<int>(text.toInt()));
}

void JournalWindow::open() {
    if (!isVisible())
        fitToColumns();
    show();
    raise();
    activateWindow();
}

// Wide enough to show every column without scrolling, as far as the screen allows; the height
// stays as the form sets it.
void JournalWindow::fitToColumns() {
    const QTableView& table = *ui.table;
    const QMargins margins = layout()->contentsMargins();
    int width = table.horizontalHeader()->length() + 2 * table.frameWidth() +
                table.verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width());
    resize(std::max(width, minimumSizeHint().width()), height());
}

std::vector<int> JournalWindow::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : ui.table->selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    return rows;
}

void JournalWindow::copyRows() {
    platform::copyTextToClipboard(m_journal.tsv(selectedRows()));
}

void JournalWindow::saveCsv() {
    // A table has no picture to preview.
    const std::optional<QString> path =
        platform::runSaveDialog({QStringLiteral("csv"), QStringLiteral("Таблицы CSV (*.csv)"),
                                 QStringLiteral("Журнал.csv"), false});
    if (!path)
        return;
    platform::saveFile(*path, m_journal.csv());
}

void JournalWindow::copyReplayCommand() {
    if (m_journal.measurementCount() == 0) {
        platform::showMessage(QStringLiteral("В этом сеансе ещё не было измерений."));
        return;
    }
    platform::copyTextToClipboard(m_journal.replayCommand());
}

void JournalWindow::clearJournal() {
    if (m_journal.rowCount() == 0)
        return;
    if (platform::askYesNo(QStringLiteral("Очистить журнал измерений?\nКоманда проверки "
                                          "по-прежнему повторит все измерения сеанса.")))
        m_journal.clear();
}
