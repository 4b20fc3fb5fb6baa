/*
 * Shows the lab manual, loaded from the program's resources, in a text browser beside a contents
 * tree built from its headings, with a find bar and Find/Find Next shortcuts. Clicked links go to
 * followLink: an action: link sets up a task of the manual through the session, asking for the
 * variant first when the session has none, and a link to a fragment scrolls to that section and
 * selects it in the tree. Handlers report a bad link or variant by throwing std::runtime_error and
 * are connected through platform::guarded or platform::runHandler.
 */
#include "manual_window.h"

#include "platform/application.h"
#include "platform/number_box.h"
#include "platform/screen.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <stdexcept>

namespace {

// The anchor named at the start of a block, as the manual puts one in every heading.
QString blockAnchor(const QTextBlock& block) {
    // The first anchor of the block in fragment order wins; a block without one gives an empty
    // string, which fillContents skips.
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QStringList names = fragment.fragment().charFormat().anchorNames();
        if (!names.isEmpty())
            return names.first();
    }
    return {};
}

} // namespace

ManualWindow::ManualWindow(Session session, QWidget* parent)
    : QWidget(parent, Qt::Window), m_session(std::move(session)) {
    ui.setupUi(this);
    ui.splitter->setSizes({330, 730});
    // The document has to be loaded before fillContents, which reads its headings.
    ui.text->setSource(QUrl(QStringLiteral("qrc:/resources/manual.html")));
    fillContents();
    m_findAction.setShortcut(QKeySequence::Find);
    m_findNextAction.setShortcut(QKeySequence::FindNext);
    for (QAction* action : {&m_findAction, &m_findNextAction}) {
        // Window context lets both shortcuts work wherever the focus is within this window: text,
        // tree or find bar.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connectHandlers();
}

void ManualWindow::connectHandlers() {
    const auto guard = [this](void (ManualWindow::*handler)()) {
        return platform::guarded(this, handler);
    };
    // followLink takes the URL, which guard's form for handlers without arguments cannot pass,
    // hence runHandler.
    connect(ui.text, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { platform::runHandler([&] { followLink(link); }); });
    connect(ui.contents, &QTreeWidget::itemActivated, this, guard(&ManualWindow::contentsClicked));
    connect(ui.contents, &QTreeWidget::itemClicked, this, guard(&ManualWindow::contentsClicked));
    connect(&m_findAction, &QAction::triggered, this, guard(&ManualWindow::focusFindBar));
    connect(&m_findNextAction, &QAction::triggered, this, guard(&ManualWindow::findNextText));
    connect(ui.findText, &QLineEdit::returnPressed, this, guard(&ManualWindow::findNextText));
    connect(ui.findNext, &QPushButton::clicked, this, guard(&ManualWindow::findNextText));
    connect(ui.findPrevious, &QPushButton::clicked, this, guard(&ManualWindow::findPreviousText));
    // Once the wanted text changes, a «Не найдено» from the last search no longer holds.
    connect(ui.findText, &QLineEdit::textEdited, ui.findStatus, &QLabel::clear);
}

// The contents are the manual's headings: sections at the top level, their parts below them.
void ManualWindow::fillContents() {
    // The last level-2 item; a level-3 heading that comes before any level-2 one goes to the top
    // level.
    QTreeWidgetItem* section = nullptr;
    for (QTextBlock block = ui.text->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString anchor = blockAnchor(block);
        if ((level != 2 && level != 3) || anchor.isEmpty())
            continue;
        QTreeWidgetItem* item = level == 2 || !section ? new QTreeWidgetItem(ui.contents)
                                                       : new QTreeWidgetItem(section);
        if (level == 2)
            section = item;
        item->setText(0, block.text().trimmed());
        item->setData(0, Qt::UserRole, anchor);
    }
    ui.contents->expandAll();
}

void ManualWindow::open() {
    // Only a hidden window is fitted, so one already open keeps the size the student gave it.
    if (!isVisible())
        fitToScreen();
    show();
    raise();
    activateWindow();
}

// No larger than the screen's available area, frame and all: the form's size (or the one the
// student gave it) where the screen has room for it. Where the window goes is the desktop's
// choice. Before its first showing the window has no frame: the main window's tells what the
// desktop puts round a window.
void ManualWindow::fitToScreen() {
    const QWidget& reference = parentWidget() ? *parentWidget() : *this;
    // E.g. a frame geometry of 1030×780 round a geometry of 1024×750 gives a frame of 6×30.
    const QSize frame = reference.frameGeometry().size() - reference.geometry().size();
    const QSize room = platform::availableScreenArea(reference).size() - frame;
    // A frame larger than the available area leaves a negative size, which is not valid, and the
    // size stays.
    if (room.isValid())
        resize(size().boundedTo(room));
}

void ManualWindow::contentsClicked() {
    if (const QTreeWidgetItem* item = ui.contents->currentItem())
        showSection(item->data(0, Qt::UserRole).toString());
}

void ManualWindow::showSection(const QString& anchor) {
    ui.text->scrollToAnchor(anchor);
    // Selects the first item with that anchor, so the tree follows links followed in the text too.
    QTreeWidgetItemIterator it(ui.contents);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == anchor) {
            ui.contents->setCurrentItem(*it);
            break;
        }
    }
}

void ManualWindow::followLink(const QUrl& link) {
    if (link.scheme() == u"action")
        return runTask(link.path());
    // A link such as "#name" has no scheme, no path, only a fragment.
    if (link.scheme().isEmpty() && link.path().isEmpty() && link.hasFragment())
        return showSection(link.fragment());
    throw std::runtime_error(
        QStringLiteral("Ссылка «%1» никуда не ведёт.").arg(link.toString()).toStdString());
}

void ManualWindow::runTask(const QString& name) {
    const std::string link = name.toStdString();
    // The name is checked before the variant is asked for, so an unknown link fails without a
    // question.
    const auto names = detector::analysis::taskLinkNames();
    if (std::find(names.begin(), names.end(), link) == names.end())
        throw std::runtime_error(detector::analysis::noSuchTaskMessage(link));
    std::optional<int> number = m_session.variant();
    if (!number) {
        number = platform::askNumber(
            QString::fromUtf8(detector::analysis::kVariantQuestion), 1,
            detector::analysis::kMaxVariantNumber);
        // Cancelling the question changes nothing; an answer is kept in the session, so it is
        // asked once.
        if (!number)
            return;
        m_session.setVariant(*number);
    }
    const std::optional<detector::analysis::Variant> variant =
        detector::analysis::findVariant(*number);
    if (!variant)
        throw std::runtime_error(detector::analysis::noSuchVariantMessage(*number));
    m_session.apply(*detector::analysis::taskSettings(link, *variant));
}

void ManualWindow::focusFindBar() {
    ui.findText->setFocus(Qt::ShortcutFocusReason);
    ui.findText->selectAll();
}

bool ManualWindow::findText(bool backwards) {
    const QString wanted = ui.findText->text();
    // An empty find field finds nothing and leaves the status as it was.
    if (wanted.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextDocument* document = ui.text->document();
    // Starts at the current cursor, which holds the last match, so each search goes on past it.
    QTextCursor found = document->find(wanted, ui.text->textCursor(), flags);
    if (found.isNull()) {
        // Round the end of the text once, to its other end.
        QTextCursor start(document);
        // Forward wraps to the document's start, backward to its end.
        if (backwards)
            start.movePosition(QTextCursor::End);
        found = document->find(wanted, start, flags);
    }
    if (found.isNull()) {
        ui.findStatus->setText(QStringLiteral("Не найдено"));
        return false;
    }
    ui.findStatus->clear();
    ui.text->setTextCursor(found);
    ui.text->ensureCursorVisible();
    return true;
}
