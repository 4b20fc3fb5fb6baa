#include "EditFloatUnit.h"

#include "entry/field_numbers.h"
#include "platform/locale_numbers.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace {

const QString maxRefused =
    QStringLiteral("TEditInt: Максимальное значение должно быть больше минимального.");
const QString minRefused =
    QStringLiteral("TEditInt: Минимальное значение должно быть меньше максимального.");

constexpr QChar backspaceCharacter = QChar(editfloat::kBackspace);

char16_t separator() {
    return platform::decimalSeparator().unicode();
}

std::u16string_view unitsOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

QString asQString(const std::u16string& units) {
    return QString::fromStdU16String(units);
}

bool isEditingCommand(const QKeyEvent* event) {
    for (const auto command : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                               QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo}) {
        if (event->matches(command))
            return true;
    }
    return false;
}

} // namespace

TEditFloat::TEditFloat(QWidget* parent) : QLineEdit(parent) {
    // Without an input method every character arrives as a key event and passes the filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    ValToText();
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget*, QWidget* now) { focusMovedTo(now); });
}

// The base's destructor moves the focus away, which would call back into this field after its
// own part is gone.
TEditFloat::~TEditFloat() {
    disconnect(m_focusWatch);
}

void TEditFloat::setMaxLength(int length) {
    m_typingLimit = std::clamp(length, 0, 32767);
}

void TEditFloat::SetMax(double value) {
    if (value >= FMin) {
        FMax = value;
        if (FVal > FMax)
            SetVal0(FMax);
    } else {
        platform::showMessage(maxRefused);
    }
}

void TEditFloat::SetMin(double value) {
    if (value <= FMax) {
        FMin = value;
        if (FVal < FMin)
            SetVal0(FMin);
    } else {
        platform::showMessage(minRefused);
    }
}

void TEditFloat::SetVal(double value) {
    SetVal0(value);
    // Keep exactly the number that the text shows.
    TextToVal();
}

bool TEditFloat::GetModify() {
    const editfloat::Commit result =
        editfloat::commit(unitsOf(text()), FVal, settings(), separator());
    // The text stands normalised while a message is up, and shows the value once it is stored.
    setText(asQString(result.normalised));
    for (const editfloat::Correction correction : result.corrections)
        report(correction);
    FModify = result.modified;
    FVal = result.value;
    setText(asQString(result.shown));
    return FModify;
}

bool TEditFloat::holdsNumber() const {
    return editfloat::numberOf(unitsOf(text()), separator()).has_value();
}

void TEditFloat::SetVal0(double value) {
    const editfloat::Kept kept = editfloat::keepWithinLimits(value, FVal, settings());
    for (const editfloat::Correction correction : kept.corrections)
        report(correction);
    FModify = FVal != kept.value;
    if (FModify)
        FVal = kept.value;
    ValToText();
}

bool TEditFloat::TextToVal() {
    CorrectText();
    const std::optional<double> number = entry::readNumber(unitsOf(text()), separator());
    if (!number)
        return false;
    FVal = *number;
    return true;
}

void TEditFloat::ValToText() {
    setText(asQString(editfloat::textOf(FVal, settings(), separator())));
}

void TEditFloat::CorrectText() {
    setText(asQString(editfloat::withSeparator(text().toStdU16String(), separator())));
}

editfloat::Settings TEditFloat::settings() const {
    return {FMin, FMax, FCorrType, FGFormat};
}

void TEditFloat::KeyPress(QChar& Key) {
    const QString current = text();
    const editfloat::Typing typing{
        unitsOf(current), std::size_t(hasSelectedText() ? selectionStart() : cursorPosition()),
        hasSelectedText(), FMin, FExpInp, separator()};
    if (!editfloat::admitsKey(Key.unicode(), typing))
        Key = QChar();
}

void TEditFloat::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (event->matches(QKeySequence::Paste)) {
        pasteWithinTypingLimit();
        event->accept();
        return;
    }
    if (typed.isEmpty() || isEditingCommand(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.size() > 1) {
        for (const QChar key : typed)
            typeCharacter(key);
        event->accept();
        return;
    }
    QChar key = typed.front();
    KeyPress(key);
    emit OnKeyPress(key);
    if (key.isNull() || !roomForTyping(key)) {
        // Left to the parent, as keys the line edit does not use are: a dialog still sees
        // Enter and Escape.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEditFloat::typeCharacter(QChar key) {
    QKeyEvent single(QEvent::KeyPress,
                     key == backspaceCharacter ? Qt::Key_Backspace : Qt::Key_unknown,
                     Qt::NoModifier, QString(key));
    keyPressEvent(&single);
}

bool TEditFloat::roomForTyping(QChar key) const {
    return key == backspaceCharacter || roomForText() > 0;
}

qsizetype TEditFloat::roomForText() const {
    return std::max<qsizetype>(m_typingLimit - (text().size() - selectedText().size()), 0);
}

// Every way but typing that brings text in ends here: the text replaces the selection as far
// as the typing limit leaves room for it. Whether it reads as a number is left to the commit.
void TEditFloat::insertWithinTypingLimit(const QString& incoming) {
    if (isReadOnly())
        return;
    insert(incoming.left(roomForText()));
}

void TEditFloat::pasteWithinTypingLimit() {
    insertWithinTypingLimit(QGuiApplication::clipboard()->text());
}

void TEditFloat::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click pastes the primary selection where the press put the caret, as in any
    // line edit under X11, but no further than the limit.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            insertWithinTypingLimit(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TEditFloat::dropEvent(QDropEvent* event) {
    // A drop goes in at the drop point and replaces nothing: only the free room counts.
    const QString dropped = event->mimeData()->text();
    const qsizetype room = std::max<qsizetype>(m_typingLimit - text().size(), 0);
    if (dropped.size() <= room) {
        QLineEdit::dropEvent(event);
        return;
    }
    if (room == 0 || isReadOnly()) {
        event->ignore();
        return;
    }
    QMimeData fitting;
    fitting.setText(dropped.left(room));
    QDropEvent within(event->position(), event->possibleActions(), &fitting, event->buttons(),
                      event->modifiers());
    within.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&within);
    event->setDropAction(within.dropAction());
    event->setAccepted(within.isAccepted());
}

void TEditFloat::inputMethodEvent(QInputMethodEvent* event) {
    // The field shows no text being composed; what an input method commits is typed, one
    // character after another, through the filter and the limit.
    for (const QChar key : event->commitString())
        typeCharacter(key);
    event->accept();
}

void TEditFloat::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* const menu = createStandardContextMenu();
    // The standard item would paste the whole clipboard; this one pastes as Ctrl+V does.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* item : menu->actions()) {
        if (!pasteCaption.isEmpty() && item->text().startsWith(pasteCaption)) {
            QObject::disconnect(item, &QAction::triggered, this, nullptr);
            connect(item, &QAction::triggered, this, &TEditFloat::pasteWithinTypingLimit);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TEditFloat::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_entryAway = false;
}

void TEditFloat::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    switch (event->reason()) {
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::ActiveWindowFocusReason:
        // A menu opened by the mouse or by Alt, or another window, has the focus only for a
        // while: the entry goes on until the focus lands on another control.
        m_entryAway = true;
        break;
    default:
        emit OnExit();
        break;
    }
}

void TEditFloat::focusMovedTo(QWidget* now) {
    if (!m_entryAway || !now || now == this || now->window() != window() ||
        qobject_cast<QMenuBar*>(now))
        return;
    m_entryAway = false;
    emit OnExit();
}

void TEditFloat::report(editfloat::Correction correction) const {
    if (FCorrMsg)
        platform::showMessage(QString::fromUtf8(editfloat::messageOf(correction)));
}
