// The keystroke filter and the focus of the numeric entry field, driven by real key events.
#include "controls/EditFloatUnit.h"
#include "edit_float_messages.h"

#include "platform/locale_numbers.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Key codes of the control characters that the cases type: Backspace, carriage return for Enter,
// and Escape.
constexpr char16_t backspace = 8;
constexpr char16_t enter = 13;
constexpr char16_t escape = 27;

// Control characters map to their named keys. Any other character maps to the code of its
// upper-case form, which for Latin letters and digits is the matching Qt::Key. The filter judges
// the event's text, which type() always sets to the character itself.
Qt::Key keyFor(QChar c) {
    switch (c.unicode()) {
    case backspace:
        return Qt::Key_Backspace;
    case enter:
        return Qt::Key_Return;
    case escape:
        return Qt::Key_Escape;
    default:
        return Qt::Key(c.toUpper().unicode());
    }
}

// A window with the field and a second control that can take the focus from it.
class EditFloatKeys : public ::testing::Test {
protected:
    // The window is the parent of field and other, so it deletes both. The window must be active
    // for focus to move into it; the check of that focus is in SetUp.
    EditFloatKeys() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }

    // A fixture whose field did not get the focus fails here, before its test can run and give
    // misleading results.
    void SetUp() override { ASSERT_TRUE(field->hasFocus()); }

    // A press and a release, each carrying the character as its text.
    void type(QChar c) {
        QTest::sendKeyEvent(QTest::Click, field, keyFor(c), QString(c), Qt::NoModifier);
    }

    // Puts a text in the field with the selection from `start` over `length` characters, or
    // the caret at `start` when the length is 0.
    void prepare(const QString& text, int start, int length) {
        // setText puts the caret at the end of the text, so the caret or selection is set
        // afterwards.
        field->setText(text);
        if (length > 0)
            field->setSelection(start, length);
        else
            field->setCursorPosition(start);
    }

    // Members are built in this order and destroyed in reverse, so the recorder and the '.'
    // separator exist before the field and outlive the window and its children.
    platform::MessageRecorder recorder;
    platform::ScopedDecimalSeparator separator{u'.'};
    QWidget window;
    TEditFloat* field = new TEditFloat(&window);
    QLineEdit* other = new QLineEdit(&window);
};

// One keystroke: the lower limit and mode it is typed under, the text with its caret or selection,
// and the text expected afterwards.
struct KeyCase {
    double min;
    bool expInp;
    const char16_t* before;
    int start, length;
    char16_t typed;
    const char16_t* after;
};

class Filter : public EditFloatKeys, public ::testing::WithParamInterface<KeyCase> {};

// The lower limit is set before the text because whether '-' is accepted depends on it.
TEST_P(Filter, AdmitsOnlyWhatCanBelongToANumber) {
    const KeyCase& c = GetParam();
    field->SetMin(c.min);
    field->SetExpInp(c.expInp);
    prepare(QStringView(c.before).toString(), c.start, c.length);
    type(c.typed);
    EXPECT_EQ(field->text(), QStringView(c.after).toString());
}

constexpr bool normal = false;
constexpr bool exponent = true;

// In normal mode the filter looks at the text around the caret. "1." refuses a second mark of
// either kind, and even the selected '.' of "1.5" is not replaced by ','. '-' needs a negative
// lower limit and the caret at the very front. With a lower limit of 0, "-5" still blocks a digit
// typed in front of it.
INSTANTIATE_TEST_SUITE_P(
    NormalMode, Filter,
    ::testing::Values(
        // Digits, one decimal mark of either kind, and Backspace.
        KeyCase{0, normal, u"12", 2, 0, u'5', u"125"},
        KeyCase{0, normal, u"12", 0, 0, u'5', u"512"},
        KeyCase{0, normal, u"12", 2, 0, backspace, u"1"},
        KeyCase{0, normal, u"1", 1, 0, u'.', u"1."}, KeyCase{0, normal, u"1", 1, 0, u',', u"1,"},
        KeyCase{0, normal, u"1.", 2, 0, u',', u"1."}, KeyCase{0, normal, u"1,", 2, 0, u'.', u"1,"},
        KeyCase{0, normal, u"1.5", 1, 1, u',', u"1.5"},
        // Everything else.
        KeyCase{0, normal, u"1", 1, 0, u'a', u"1"}, KeyCase{0, normal, u"1", 1, 0, u'e', u"1"},
        KeyCase{0, normal, u"1", 1, 0, u'ж', u"1"}, KeyCase{0, normal, u"1", 1, 0, u'+', u"1"},
        KeyCase{0, normal, u"1", 1, 0, u' ', u"1"}, KeyCase{0, normal, u"1", 1, 0, enter, u"1"},
        KeyCase{0, normal, u"1", 1, 0, escape, u"1"},
        // The sign only where the lower limit is negative, and only in front.
        KeyCase{0, normal, u"", 0, 0, u'-', u""}, KeyCase{-1, normal, u"", 0, 0, u'-', u"-"},
        KeyCase{-1, normal, u"5", 0, 0, u'-', u"-5"}, KeyCase{-1, normal, u"5", 1, 0, u'-', u"5"},
        KeyCase{-1, normal, u"-", 0, 0, u'-', u"-"}, KeyCase{-1, normal, u"-5", 0, 2, u'-', u"-"},
        KeyCase{-1, normal, u"-5", 1, 1, u'-', u"-5"},
        // Nothing in front of the sign, Backspace included; after it as usual.
        KeyCase{-1, normal, u"-5", 0, 0, u'3', u"-5"},
        KeyCase{-1, normal, u"-5", 0, 0, backspace, u"-5"},
        KeyCase{-1, normal, u"-5", 0, 2, u'3', u"-5"},
        KeyCase{-1, normal, u"-5", 1, 0, u'3', u"-35"},
        KeyCase{-1, normal, u"-5", 1, 0, backspace, u"5"},
        KeyCase{0, normal, u"-5", 0, 0, u'3', u"-5"}));

// In exponent mode the filter lets through anything a number may contain, in any order: "1ee",
// "1.5.", "--5", "3-5", and '-' even with a lower limit of 0. Judging the result is left to the
// commit. Letters other than e and E, spaces, Enter and Escape are still dropped.
INSTANTIATE_TEST_SUITE_P(ExponentMode, Filter,
                         ::testing::Values(KeyCase{0, exponent, u"1", 1, 0, u'e', u"1e"},
                                           KeyCase{0, exponent, u"1", 1, 0, u'E', u"1E"},
                                           KeyCase{0, exponent, u"1e", 2, 0, u'-', u"1e-"},
                                           KeyCase{0, exponent, u"1e", 2, 0, u'+', u"1e+"},
                                           KeyCase{0, exponent, u"1e", 2, 0, u'e', u"1ee"},
                                           KeyCase{0, exponent, u"1.5", 3, 0, u'.', u"1.5."},
                                           KeyCase{0, exponent, u"1.5", 3, 0, u',', u"1.5,"},
                                           KeyCase{0, exponent, u"-5", 0, 0, u'-', u"--5"},
                                           KeyCase{0, exponent, u"-5", 0, 0, u'3', u"3-5"},
                                           KeyCase{0, exponent, u"-5", 1, 0, backspace, u"5"},
                                           KeyCase{0, exponent, u"1", 1, 0, u'a', u"1"},
                                           KeyCase{0, exponent, u"1", 1, 0, u'ж', u"1"},
                                           KeyCase{0, exponent, u"1", 1, 0, u' ', u"1"},
                                           KeyCase{0, exponent, u"1", 1, 0, enter, u"1"},
                                           KeyCase{0, exponent, u"1", 1, 0, escape, u"1"}));

// With ';' as the locale's decimal mark, ';' is accepted, and after it '.' and ',' are refused as
// second marks. Exponent mode then accepts ';' again.
TEST_F(EditFloatKeys, AdmitsTheLocalesOwnMarkOnceAmongTheOthers) {
    const platform::ScopedDecimalSeparator semicolon(u';');
    prepare(QStringLiteral("1"), 1, 0);
    type(u';');
    type(u'.');
    type(u',');
    EXPECT_EQ(field->text(), QStringLiteral("1;"));
    field->SetExpInp(true);
    type(u';');
    EXPECT_EQ(field->text(), QStringLiteral("1;;"));
}

// '.' is accepted, ',' is refused, Backspace deletes the '.', and ',' is then accepted. The filter
// judges the current text, not a remembered mark.
TEST_F(EditFloatKeys, DecimalMarkMayBeTypedAgainOnceDeleted) {
    prepare(QStringLiteral("1"), 1, 0);
    type(u'.');
    type(u',');
    type(backspace);
    type(u',');
    EXPECT_EQ(field->text(), QStringLiteral("1,"));
}

// Delete in front of the sign removes it, although typing there is refused. End then Left moves
// the caret of "5" from 1 to 0.
TEST_F(EditFloatKeys, KeysThatTypeNothingPassUnfiltered) {
    field->SetMin(-1);
    prepare(QStringLiteral("-5"), 0, 0);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 0);
}

// One signal for each typed character, press and release together. A character the filter drops is
// reported as a null QChar.
TEST_F(EditFloatKeys, ReportsEachCharacterToTheOwnerWithDiscardedOnesAsNull) {
    QSignalSpy spy(field, &TEditFloat::OnKeyPress);
    prepare(QString(), 0, 0);
    type(u'7');
    type(u'x');
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<QChar>(), QChar(u'7'));
    EXPECT_EQ(spy.at(1).at(0).value<QChar>(), QChar());
}

// A single press whose text holds several characters. Each one is judged on its own: 'a', 'ж' and
// the second mark ',' are dropped.
TEST_F(EditFloatKeys, FiltersEveryCharacterOfAnEventThatTypesSeveral) {
    prepare(QString(), 0, 0);
    QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QStringLiteral("1a.2ж,"),
                        Qt::NoModifier);
    EXPECT_EQ(field->text(), QStringLiteral("1.2"));
}

// Ctrl+A, Ctrl+C, Ctrl+X, undo by Ctrl+Z and redo by Ctrl+Shift+Z must not be filtered as
// characters.
TEST_F(EditFloatKeys, EditingShortcutsStayCommands) {
    prepare(QStringLiteral("12.5"), 4, 0);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("12.5"));
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12.5"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("12.5"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QString());

    // A pasted text is not filtered; the commit judges it.
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    // "ab" goes in whole; only typing is filtered.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

// The fifth digit is dropped. Two Backspaces leave "12", and pasting "6789" keeps only the two
// characters that fit. Typing over a two-character selection frees room: "1267" becomes "567".
TEST_F(EditFloatKeys, TypingAndPastingStopAtTheTypingLimit) {
    field->setMaxLength(4);
    prepare(QString(), 0, 0);
    for (const QChar c : QStringLiteral("12345"))
        type(c);
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    type(backspace);
    type(backspace);
    QApplication::clipboard()->setText(QStringLiteral("6789"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("1267"));
    field->setSelection(0, 2);
    type(u'5');
    EXPECT_EQ(field->text(), QStringLiteral("567"));
}

// A way of bringing text into the field other than typing it.
struct Arrival {
    const char* name;
    void (*bring)(TEditFloat* field, const QString& text);
};

// The clipboard is filled first, and then the first key combination of the shortcut is clicked.
void pasteByShortcut(TEditFloat* field, const QString& text, const QKeySequence& shortcut) {
    QApplication::clipboard()->setText(text);
    const QKeyCombination keys = shortcut[0];
    QTest::keyClick(field, keys.key(), keys.keyboardModifiers());
}

// Every way in is run on the same field in turn by EveryWayInStopsAtTheTypingLimit.
const Arrival arrivals[] = {
    {"Ctrl+V",
     [](TEditFloat* field, const QString& text) {
         pasteByShortcut(field, text, QKeySequence(Qt::CTRL | Qt::Key_V));
     }},
    {"Shift+Insert",
     [](TEditFloat* field, const QString& text) {
         pasteByShortcut(field, text, QKeySequence(Qt::SHIFT | Qt::Key_Insert));
     }},
    {"the paste item of the context menu",
     [](TEditFloat* field, const QString& text) {
         // Sending the request opens the field's context menu as a popup. The ASSERT ends only
         // this lambda if no menu opened.
         QApplication::clipboard()->setText(text);
         const QPoint inside = field->rect().center();
         QContextMenuEvent request(QContextMenuEvent::Mouse, inside, field->mapToGlobal(inside));
         QApplication::sendEvent(field, &request);
         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
         ASSERT_TRUE(menu);
         // The paste item is found by its text ending with the platform's Paste shortcut.
         for (QAction* item : menu->actions())
             if (item->text().endsWith(QKeySequence(QKeySequence::Paste).toString()))
                 item->trigger();
         // Closes the popup so that the next arrival's events reach the field.
         menu->close();
     }},
    {"a drop",
     [](TEditFloat* field, const QString& text) {
         QMimeData dragged;
         dragged.setText(text);
         // At the right end of the field, behind the text.
         const QPointF end(field->width() - 2, field->height() / 2);
         QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton,
                               Qt::NoModifier);
         QApplication::sendEvent(field, &enter);
         QDropEvent drop(end, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(field, &drop);
     }},
    {"an input method",
     [](TEditFloat* field, const QString& text) {
         // Only the commit string is set, so the text arrives without any preedit step.
         QInputMethodEvent composed;
         composed.setCommitString(text);
         QApplication::sendEvent(field, &composed);
     }},
};

// With a limit of 4, "1" plus "2345678" must become "1234" whatever way the text comes in.
TEST_F(EditFloatKeys, EveryWayInStopsAtTheTypingLimit) {
    field->setMaxLength(4);
    for (const Arrival& arrival : arrivals) {
        prepare(QStringLiteral("1"), 1, 0);
        arrival.bring(field, QStringLiteral("2345678"));
        EXPECT_EQ(field->text(), QStringLiteral("1234")) << "by " << arrival.name;
        // A long text in the field from before leaves no room at all.
        prepare(QStringLiteral("0.000123457"), 11, 0);
        arrival.bring(field, QStringLiteral("9"));
        EXPECT_EQ(field->text(), QStringLiteral("0.000123457")) << "by " << arrival.name;
    }
}

// Unlike a paste, an input method's text is filtered character by character. All 7 characters are
// reported; 'a' and ',' are dropped, and '8' finds no room after "5.67".
TEST_F(EditFloatKeys, AnInputMethodTypesThroughTheFilter) {
    field->setMaxLength(4);
    QSignalSpy typed(field, &TEditFloat::OnKeyPress);
    prepare(QString(), 0, 0);
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("5a.6,78"));
    QApplication::sendEvent(field, &composed);
    EXPECT_EQ(field->text(), QStringLiteral("5.67"));
    EXPECT_EQ(typed.count(), 7);
}

// OnExit comes only when the focus leaves the field, not while typing. The commit connected to it
// corrects 2000 to the upper limit of 1000 and shows one message.
TEST_F(EditFloatKeys, LeavingTheFieldEmitsOnExitAndACommitThereCorrectsTheEntry) {
    // The gain field of the main window: 0 to 1000, correcting with messages, four characters.
    field->setMaxLength(4);
    field->SetCorrMsg(true);
    // The upper limit is set before the value, so 1 lies within 0 to 1000 when it is set.
    field->SetMax(1000);
    field->SetVal(1);
    QObject::connect(field, &TEditFloat::OnExit, field, [this] { field->GetModify(); });
    QSignalSpy exits(field, &TEditFloat::OnExit);
    prepare(QString(), 0, 0);
    for (const QChar c : QStringLiteral("2000"))
        type(c);
    EXPECT_EQ(exits.count(), 0);
    QTest::keyClick(field, Qt::Key_Tab); // the filter must not swallow the move to the next control
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(field->Val(), 1000.0);
    EXPECT_EQ(field->text(), QStringLiteral("1000"));
    EXPECT_EQ(recorder.texts(), std::vector<QString>{messages::aboveMaxCorrected});

    // Moving the focus away by setFocus counts as leaving too, not only Tab.
    field->setFocus();
    other->setFocus();
    EXPECT_EQ(exits.count(), 2);
}

// Activating another window takes the focus away from the field without emitting OnExit.
TEST_F(EditFloatKeys, SwitchingToAnotherWindowLeavesTheEntryInProgress) {
    QSignalSpy exits(field, &TEditFloat::OnExit);
    QWidget second;
    second.show();
    second.activateWindow();
    QApplication::setActiveWindow(&second);
    ASSERT_FALSE(field->hasFocus());
    EXPECT_EQ(exits.count(), 0);
}

// The field in a main window with a menu bar, as in the program.
class EditFloatInMainWindow : public ::testing::Test {
protected:
    // field and other have no parent until the layout places them in the central widget, which the
    // main window then owns.
    EditFloatInMainWindow() {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(field);
        layout->addWidget(other);
        window.setCentralWidget(central);
        menu = window.menuBar()->addMenu(QStringLiteral("Файл"));
        menu->addAction(QStringLiteral("Выход"));
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }

    void SetUp() override { ASSERT_TRUE(field->hasFocus()); }

    // The spy is declared after field, so it is built once field exists.
    QMainWindow window;
    TEditFloat* field = new TEditFloat;
    QLineEdit* other = new QLineEdit;
    QMenu* menu = nullptr;
    QSignalSpy exits{field, &TEditFloat::OnExit};
};

// Alt moves the focus to the menu bar and Escape brings it back, neither emitting OnExit. Only the
// following Tab counts as leaving the field.
TEST_F(EditFloatInMainWindow, TappingAltGoesToTheMenuBarWithoutLeavingTheField) {
    QTest::keyClick(field, Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), window.menuBar());
    EXPECT_EQ(exits.count(), 0);
    QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(exits.count(), 0);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(exits.count(), 1);
}

// A mouse click opens the menu as a popup, and closing it leaves the focus in the field, with no
// OnExit either time.
TEST_F(EditFloatInMainWindow, OpeningAMenuByTheMouseDoesNotLeaveTheField) {
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                      bar->actionGeometry(menu->menuAction()).center());
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    EXPECT_EQ(exits.count(), 0);
    menu->close();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(exits.count(), 0);
}

// A leave by way of the menu bar or another window is counted once the focus lands on another
// control of this window. That gives one exit from the menu bar and a second on coming back from
// the other window.
TEST_F(EditFloatInMainWindow, FocusLandingOnAnotherControlAfterAMenuOrWindowLeavesTheField) {
    // From the menu bar, reached by Alt, straight to another control.
    QTest::keyClick(field, Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), window.menuBar());
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(exits.count(), 1);

    // Back from another window straight to another control.
    field->setFocus();
    QWidget second;
    second.show();
    QApplication::setActiveWindow(&second);
    ASSERT_FALSE(field->hasFocus());
    EXPECT_EQ(exits.count(), 1);
    other->setFocus();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(exits.count(), 2);
}

} // namespace
