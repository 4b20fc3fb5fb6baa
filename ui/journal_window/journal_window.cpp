#include "journal_window.h"

#include "model/setup.h"
#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/question_box.h"
#include "platform/save_dialog.h"
#include "platform/screen.h"
#include "platform/window_keys.h"
#include "session/file_names.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>

#include <optional>
#include <stdexcept>

QRect journalPlace(const QRect& main, const QRect& keepFree, const QRect& area, QSize wanted,
                   QSize least) {
    const QSize fitting = wanted.boundedTo(area.size());
    // A start that keeps a length from first to last, as far as there is room for it.
    const auto within = [](int start, int length, int first, int last) {
        return std::clamp(start, first, std::max(first, last - length + 1));
    };
    const int roomRight = area.right() - main.right();
    if (roomRight >= least.width()) {
        const QSize size(std::min(fitting.width(), roomRight), fitting.height());
        return {
            QPoint(main.right() + 1, within(main.top(), size.height(), area.top(), area.bottom())),
            size};
    }
    const int left = within(main.left(), fitting.width(), area.left(), area.right());
    const int roomBelow = area.bottom() - main.bottom();
    if (roomBelow >= least.height())
        return {left, main.bottom() + 1, fitting.width(), std::min(fitting.height(), roomBelow)};
    const int roomUnderFields = area.bottom() - keepFree.bottom();
    const int height = std::min(fitting.height(), std::max(roomUnderFields, least.height()));
    return {left, area.bottom() - height + 1, fitting.width(), height};
}

JournalWindow::JournalWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    ui.setupUi(this);
    m_formHeight = height();
    ui.table->setModel(&m_journal);
    ui.table->setSortingEnabled(false);
    // Who and which variant stand in the header above the table; the files have them in columns.
    for (int column : {JournalModel::Student, JournalModel::Group, JournalModel::Variant})
        ui.table->setColumnHidden(column, true);
    // A longer name is cut at the limit, typed or pasted; the tooltip says where it is.
    for (QLineEdit* name : {ui.studentEdit, ui.groupEdit}) {
        name->setMaxLength(detector::kLongestName);
        name->setToolTip(name->toolTip() +
                         QStringLiteral(" (не более %1 символов)").arg(detector::kLongestName));
    }
    ui.variantEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[1-9][0-9]?")), ui.variantEdit));
    ui.table->resizeColumnsToContents();
    m_copyAction.setShortcut(QKeySequence::Copy);
    m_copyAction.setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(&m_copyAction);
    m_openAction.setShortcut(QKeySequence::Open);
    m_openAction.setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(&m_openAction);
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
    connect(ui.openButton, &QPushButton::clicked, this, &JournalWindow::openRequested);
    connect(&m_openAction, &QAction::triggered, this, &JournalWindow::openRequested);
    connect(ui.studentEdit, &QLineEdit::textChanged, &m_journal, &JournalModel::setStudent);
    connect(ui.groupEdit, &QLineEdit::textChanged, &m_journal, &JournalModel::setGroup);
    connect(ui.variantEdit, &QLineEdit::textChanged, this, guard(&JournalWindow::variantEdited));
    connect(&m_journal, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int, int last) { showNewRows(last); });
}

// Each new row may be wider than the columns were. The last one is selected and scrolled into
// view, in a window that may not have the focus: the student goes on in the main window.
void JournalWindow::showNewRows(int last) {
    QTableView& table = *ui.table;
    table.resizeColumnsToContents();
    // The columns scrolled to stay where they are, as far as the row allows.
    const QModelIndex row = m_journal.index(last, std::max(table.columnAt(0), 0));
    // Through the selection model: the view's selectRow would read the keyboard's modifiers,
    // and Ctrl, held for Ctrl+Enter, would add the row to the selection before it.
    table.selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    table.scrollTo(row);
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

void JournalWindow::open(const QRect& keepFree) {
    if (!isVisible())
        placeBesideMainWindow(keepFree);
    show();
    raise();
    activateWindow();
    // Rows added while the window was closed were scrolled to in a view of another size.
    ui.table->scrollTo(ui.table->currentIndex());
}

QSize JournalWindow::wantedSize() const {
    const QTableView& table = *ui.table;
    const QMargins margins = layout()->contentsMargins();
    const int width = table.horizontalHeader()->length() + 2 * table.frameWidth() +
                      table.verticalScrollBar()->sizeHint().width() + margins.left() +
                      margins.right();
    return {std::max(width, minimumSizeHint().width()), m_formHeight};
}

void JournalWindow::placeBesideMainWindow(const QRect& keepFree) {
    const QWidget* main = parentWidget();
    if (!main) {
        resize(wantedSize().boundedTo(platform::availableScreenArea(*this).size()));
        return;
    }
    // A window not shown yet has no frame: the main window's tells what the desktop puts round
    // a window. move() places the frame, resize() the inside.
    const QSize frame = main->frameGeometry().size() - main->geometry().size();
    const QRect place =
        journalPlace(main->frameGeometry(), keepFree, platform::availableScreenArea(*main),
                     wantedSize() + frame, minimumSizeHint() + frame);
    move(place.topLeft());
    resize(place.size() - frame);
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
    // A table has no picture to preview. The name says whose journal it is.
    const QString name =
        QString::fromStdString(session::documentName("Журнал", m_journal.record())) +
        QStringLiteral(".csv");
    const std::optional<QString> path = platform::runSaveDialog(
        {QStringLiteral("csv"), QStringLiteral("Таблицы CSV (*.csv)"), name, false});
    if (!path)
        return;
    platform::saveFile(*path, m_journal.csv());
    m_journal.markSaved();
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
