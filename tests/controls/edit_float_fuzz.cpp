// libFuzzer target with the widget: the numeric entry field driven by a script of user
// actions (typing, Ctrl+V, a middle click, a drop, an input method, selecting, leaving the
// field). Text never grows past the typing limit by any of them, and every commit leaves the
// value within the limits. The middle click pastes only where the platform has a primary
// selection: run under an X server (QT_QPA_PLATFORM=xcb) to reach it.
#include "controls/EditFloatUnit.h"

#include "platform/locale_numbers.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

QWidget* window = nullptr;
TEditFloat* field = nullptr;
QLineEdit* other = nullptr;

// The characters that the script types, pastes and drops: those of numbers and a few others.
constexpr char16_t alphabet[] = u"0123456789.,-+eE ж\b";

class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool done() const { return m_size == 0; }

    uint8_t byte() {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }

    double number() {
        double value = 0.0;
        if (m_size >= sizeof value) {
            std::memcpy(&value, m_data, sizeof value);
            m_data += sizeof value;
            m_size -= sizeof value;
        }
        return value;
    }

    QChar character() { return QChar(alphabet[byte() % (std::size(alphabet) - 1)]); }

    // A text of up to 31 characters, long enough to run past any limit the script sets.
    QString text() {
        QString result;
        for (int n = byte() % 32; n > 0; --n)
            result += character();
        return result;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

void require(bool condition) {
    if (!condition)
        std::abort();
}

void send(QEvent* event) {
    QApplication::sendEvent(field, event);
}

void key(Qt::Key code, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    send(&press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    send(&release);
}

QPointF pointAt(uint8_t x) {
    return QPointF(x % std::max(field->width(), 1), field->height() / 2);
}

void middleClick(const QString& selection, uint8_t x) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    clipboard->setText(selection, QClipboard::Selection);
    const QPointF at = pointAt(x);
    QMouseEvent press(QEvent::MouseButtonPress, at, field->mapToGlobal(at), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    send(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, field->mapToGlobal(at), Qt::MiddleButton,
                        Qt::NoButton, Qt::NoModifier);
    send(&release);
}

void drop(const QString& text, uint8_t x) {
    QMimeData dragged;
    dragged.setText(text);
    const QPointF at = pointAt(x);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    send(&enter);
    QDropEvent dropped(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    send(&dropped);
}

void commitByInputMethod(const QString& text) {
    QInputMethodEvent composed;
    composed.setCommitString(text);
    send(&composed);
}

void requireWithinLimits() {
    require(field->Min() <= field->Max());
    require(field->Val() >= field->Min() && field->Val() <= field->Max());
}

// One action of the script; actions that bring text in must stop at the typing limit.
void act(Script& script) {
    const qsizetype before = field->text().size();
    bool bringsText = true;
    switch (script.byte() % 8) {
    case 0: {
        const QChar c = script.character();
        key(c == QChar(8) ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier, QString(c));
        break;
    }
    case 1:
        QGuiApplication::clipboard()->setText(script.text());
        key(Qt::Key_V, Qt::ControlModifier, QString());
        break;
    case 2: {
        const QString selection = script.text();
        middleClick(selection, script.byte());
        break;
    }
    case 3: {
        const QString dragged = script.text();
        drop(dragged, script.byte());
        break;
    }
    case 4:
        commitByInputMethod(script.text());
        break;
    case 5: {
        bringsText = false;
        const int length = int(field->text().size()) + 1;
        const int start = script.byte() % length;
        field->setSelection(start, script.byte() % (length - start));
        break;
    }
    case 6:
        bringsText = false;
        key(script.byte() % 2 ? Qt::Key_Delete : Qt::Key_Z,
            script.byte() % 2 ? Qt::NoModifier : Qt::ControlModifier, QString());
        break;
    default:
        // Leaving the field commits it; the focus then comes back for the next action.
        bringsText = false;
        other->setFocus(Qt::TabFocusReason);
        requireWithinLimits();
        field->setFocus(Qt::TabFocusReason);
        break;
    }
    if (bringsText)
        require(field->text().size() <= std::max<qsizetype>(before, field->maxLength()));
}

} // namespace

// Fontconfig, D-Bus and the X libraries keep a few blocks until the process ends; they are
// not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libxcb\nleak:libX11\nleak:libQt6XcbQpa";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(*argc, *argv);
    platform::setMessageSink([](const QString&) {});
    window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    field = new TEditFloat(window);
    other = new QLineEdit(window);
    layout->addWidget(field);
    layout->addWidget(other);
    QObject::connect(field, &TEditFloat::OnExit, field, [] { field->GetModify(); });
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::abort();
    field->setFocus();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script(data, size);
    const uint8_t flags = script.byte();
    const double max = script.number();
    const double min = script.number();
    const double value = script.number();

    const platform::ScopedDecimalSeparator separator((flags & 0x20) ? u',' : u'.');
    field->SetCorrType(flags & 0x01);
    field->SetCorrMsg(flags & 0x02);
    field->SetExpInp(flags & 0x04);
    field->SetGFormat(flags & 0x08);
    // Open the limits first, so that any pair of limits the script sets can be set.
    field->SetMin(-std::numeric_limits<double>::infinity());
    field->SetMax(max);
    field->SetMin(min);
    field->SetVal(value);
    field->setMaxLength(1 + (flags >> 6) * 3); // 1, 4, 7 or 10 characters
    field->setFocus();
    requireWithinLimits();
    while (!script.done())
        act(script);
    field->GetModify();
    requireWithinLimits();
    return 0;
}
