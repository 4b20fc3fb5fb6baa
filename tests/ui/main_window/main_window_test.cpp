/*
 * These tests drive a shown TForm1 through Qt events (key clicks, mouse clicks and action
 * triggers) and check its widgets, its menus, the model's committed gain and threshold, the
 * journal's rows and platform services such as the screen cursor and recorded messages. Before
 * each test the fixture builds a window against a fixed 1920x1080 screen source, closes any splash
 * top-level, then shows and activates the window. TearDown destroys the window before the cursor
 * is reset. Helpers read the three displays and encode the setup check marks and the visible
 * picture as one string. Shared tables hold the measurement shortcuts and the exact message texts.
 */
#include "journal_window/journal_model.h"
#include "main_window/Unit1.h"
#include "model/setup.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"
#include "platform/seam.h"
#include "qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::ScreenCursor;

// A shown main window with a seeded model, on a large screen, its splash already gone.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TForm1>(0u);
        closeSplash();
        window->show();
        QApplication::setActiveWindow(window.get());
        // Activation is asserted because most tests depend on where keyboard focus lands. A window
        // that never becomes active stops the test here instead of failing later with confusing
        // focus results.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        // The window goes first, while the services it was made with are still in place.
        window.reset();
        // Some tests set the cursor to AppStart, and the cursor is a platform setting shared by
        // every test, so it is put back here each time.
        platform::setScreenCursor(ScreenCursor::Default);
    }
    // The splash is found by class name through inherits(), so its type need not be known here.
    // Sending DeferredDelete events carries out any deletion the close queued now, before the main
    // window is shown, rather than on some later pass of the event loop.
    void closeSplash() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("THelloForm"))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Ui::TForm1& ui() { return window->form(); }
    QStringList displays() {
        // The order is StaticText3, StaticText2, StaticText1, which sit in GroupBox3, GroupBox5
        // and GroupBox4, the register, trial-count and counter boxes.
        return {ui().StaticText3->text(), ui().StaticText2->text(), ui().StaticText1->text()};
    }
    // The check marks of N5..N7, N15..N17 and which picture shows, as one text.
    std::string selectionState() {
        // The result is, for example, "100100 1": N5 and N15 are checked and only Image1 is
        // visible.
        std::string s;
        for (QAction* a : {ui().N5, ui().N6, ui().N7, ui().N15, ui().N16, ui().N17})
            s += a->isChecked() ? '1' : '0';
        s += ' ';
        s += ui().Image1->isVisible() ? "1" : "";
        s += ui().Image2->isVisible() ? "2" : "";
        s += ui().Image3->isVisible() ? "3" : "";
        return s;
    }
    void leaveField(QWidget* field) {
        // Focusing the field first guarantees a focus-out when ComboBox1 takes focus, even if the
        // field did not have focus yet. ComboBox1 is not an input field, so moving there commits
        // nothing else.
        field->setFocus();
        ui().ComboBox1->setFocus();
    }

    // This is declared before window so it outlives it. 1920x1080 is larger than every size that
    // maximises in SmallScreensMaximiseTheWindow, so the window opens at its design size.
    platform::ScopedService<platform::setScreenSizeSource> m_screen{
        [] { return QSize(1920, 1080); }};
    std::unique_ptr<TForm1> window;
};

TEST_F(MainWindow, ControlsStandWhereTheFormPutsThem) {
    struct Placed {
        QWidget* widget;
        const char* kind;
        QRect geometry;
    };
    const Placed placed[] = {
        {ui().ComboBox1, "QComboBox", {8, 24, 249, 21}},
        {ui().Button2, "QPushButton", {8, 56, 249, 25}},
        {ui().EditFloat1, "TEditFloat", {48, 32, 121, 30}},
        {ui().EditFloat2, "TEditFloat", {40, 32, 121, 30}},
        {ui().StaticText3, "QLabel", {10, 39, 183, 26}},
        {ui().StaticText2, "QLabel", {26, 39, 100, 26}},
        {ui().StaticText1, "QLabel", {18, 39, 100, 26}},
    };
    // className() checks the concrete widget class, not just a base class. Each geometry is
    // relative to the group box that the checks below name as its parent.
    for (const auto& p : placed) {
        EXPECT_STREQ(p.widget->metaObject()->className(), p.kind) << p.kind;
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->objectName().toStdString();
    }
    EXPECT_EQ(ui().ComboBox1->parentWidget(), ui().GroupBox6);
    EXPECT_EQ(ui().EditFloat1->parentWidget(), ui().GroupBox1);
    EXPECT_EQ(ui().EditFloat2->parentWidget(), ui().GroupBox2);
    EXPECT_EQ(ui().StaticText3->parentWidget(), ui().GroupBox3);
    EXPECT_EQ(ui().StaticText2->parentWidget(), ui().GroupBox5);
    EXPECT_EQ(ui().StaticText1->parentWidget(), ui().GroupBox4);
}

TEST_F(MainWindow, BandsAndGroupBoxesFillTheDesignSize) {
    EXPECT_EQ(window->windowTitle(), "Исследование обнаружителя сигналов");
    EXPECT_FALSE(window->isMaximized());
    // The three bands stack to the full height: 0 to 100, 100 to 444 and 444 to 544, giving 100 +
    // 344 + 100 = 544.
    EXPECT_EQ(ui().centralWidget->size(), QSize(784, 544));
    EXPECT_EQ(ui().Panel1->geometry(), QRect(0, 0, 784, 100));
    EXPECT_EQ(ui().Panel3->geometry(), QRect(0, 100, 784, 344));
    EXPECT_EQ(ui().Panel2->geometry(), QRect(0, 444, 784, 100));
    struct Box {
        QGroupBox* box;
        QRect geometry;
        int minimumWidth;
        const char* title;
    };
    // In each band the boxes tile from x = 2 to 782, leaving 2 px at each side of 784: 2+303=305,
    // 305+227=532, 532+250=782, and in the lower band 2+215=217, 217+223=440, 440+342=782.
    const Box boxes[] = {
        {ui().GroupBox6, {2, 2, 303, 96}, 300, "  Лабораторная установка  "},
        {ui().GroupBox1, {305, 2, 227, 96}, 200, "  Коэффициент передачи усилителя , K "},
        {ui().GroupBox2, {532, 2, 250, 96}, 200, "  Порог принятия решения H, мВ   "},
        {ui().GroupBox3, {2, 2, 215, 96}, 200, " Регистратор, мВ*мВ   "},
        {ui().GroupBox5, {217, 2, 223, 96}, 200, "  Количество опытов  "},
        {ui().GroupBox4, {440, 2, 342, 96}, 200, "  Счётчик  "},
    };
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->geometry(), b.geometry) << b.title;
        EXPECT_EQ(b.box->minimumWidth(), b.minimumWidth) << b.title;
        EXPECT_EQ(b.box->title().toStdString(), b.title);
    }
    // Each setup is chosen in turn so that every picture is visible at least once. The picture is
    // inset 3 px on each side of Panel3: 3+778+3 = 784 and 3+338+3 = 344.
    for (QAction* setup : {ui().N6, ui().N7, ui().N5}) {
        setup->trigger();
        for (auto* picture : {ui().Image1, ui().Image2, ui().Image3})
            if (picture->isVisible()) {
                EXPECT_EQ(picture->geometry(), QRect(3, 3, 778, 338));
            }
    }
    EXPECT_EQ(ui().Panel3->minimumHeight(), 200);
}

TEST_F(MainWindow, TextsFontsAndFocusOrderAtStart) {
    EXPECT_EQ(ui().Button2->text(), "Выполнить измерение");
    ASSERT_EQ(ui().ComboBox1->count(), 3);
    EXPECT_EQ(ui().ComboBox1->itemText(0), "Измерение дисперсии");
    EXPECT_EQ(ui().ComboBox1->itemText(1), "Вероятность ложной тревоги");
    EXPECT_EQ(ui().ComboBox1->itemText(2), "Вероятность правильного обнаружения");
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 0);
    EXPECT_FALSE(ui().ComboBox1->isEditable());
    EXPECT_EQ(displays(), QStringList({"0", "0", "0"}));
    EXPECT_EQ(ui().EditFloat1->text(), "1");
    EXPECT_EQ(ui().EditFloat2->text(), "25");
    EXPECT_EQ(ui().EditFloat1->maxLength(), 4);
    EXPECT_EQ(ui().EditFloat2->Max(), 5000.0);
    EXPECT_EQ(ui().EditFloat1->Max(), 1000.0);
    EXPECT_TRUE(ui().EditFloat1->CorrMsg());
    EXPECT_EQ(ui().EditFloat1->Min(), 0.0);

    // An explicit initializer_list is needed because the braced list mixes a TEditFloat* and a
    // QLabel*, which cannot be deduced to one element type.
    for (QWidget* w : std::initializer_list<QWidget*>{ui().EditFloat1, ui().StaticText3}) {
        EXPECT_EQ(w->font().family(), "Times New Roman");
        EXPECT_TRUE(w->font().bold());
        EXPECT_TRUE(w->font().italic());
    }
    EXPECT_EQ(window->font().family(), "MS Sans Serif");
    // Masking with AlignHorizontal_Mask keeps any vertical alignment flags from affecting the
    // comparison.
    EXPECT_EQ(ui().StaticText3->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(ui().StaticText1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Tab goes round the four working controls and skips the displays.
    EXPECT_EQ(QApplication::focusWidget(), ui().EditFloat1);
    std::vector<QString> order;
    // Four presses from EditFloat1 must end back on it, so the cycle has exactly these four stops.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order, (std::vector<QString>{"EditFloat2", "ComboBox1", "Button2", "EditFloat1"}));
}

// The form's setup list and field limits are the bench's, which the tool and the journal use.
TEST_F(MainWindow, FormHoldsTheBenchsSetupsAndLimits) {
    // The list is checked against the bench's own setup list by index, so a reordering on either
    // side fails here.
    ASSERT_EQ(ui().ComboBox1->count(), static_cast<int>(detector::kSetupList.size()));
    for (const detector::Setup setup : detector::kSetupList)
        EXPECT_EQ(ui().ComboBox1->itemText(detector::setupIndex(setup)).toStdString(),
                  detector::setupTitle(setup));
    EXPECT_EQ(ui().EditFloat1->Min(), 0.0);
    EXPECT_EQ(ui().EditFloat1->Max(), detector::kMaxGain);
    EXPECT_EQ(ui().EditFloat2->Min(), 0.0);
    EXPECT_EQ(ui().EditFloat2->Max(), detector::kMaxThreshold);
}

TEST_F(MainWindow, MenusHoldTheirItemsInOrder) {
    // The text as the menu shows it: a mnemonic's "&" is only the underline of its letter.
    const auto shown = [](QString text) { return text.remove(u'&'); };
    // Separators are rendered as "-" so that their positions are compared along with the item
    // texts.
    auto captions = [&shown](const QList<QAction*>& actions) {
        QStringList list;
        for (QAction* a : actions)
            list << (a->isSeparator() ? QStringLiteral("-") : shown(a->text()));
        return list;
    };
    const QList<QAction*> bar = ui().MainMenu1->actions();
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->text(), "&Файл");
    EXPECT_EQ(bar[1]->text(), "&Лабораторная установка");
    EXPECT_EQ(bar[2]->text(), "&Анализ");
    EXPECT_EQ(bar[3]->text(), "&Справка");
    EXPECT_EQ(
        captions(ui().N20->actions()),
        QStringList({"Журнал измерений…", "Анализ обнаружителя…", "Проверка журнала…", "Отчёт…"}));
    EXPECT_EQ(captions(ui().helpMenu->actions()),
              QStringList({"Методические указания", "О программе"}));
    EXPECT_EQ(ui().helpManual->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(captions(ui().N3->actions()),
              QStringList({"Копировать схему лабораторной установки",
                           "Сохранить схему лабораторной установки", "-", "Выход"}));
    EXPECT_EQ(captions(ui().N4->actions()),
              QStringList(
                  {"Измерение дисперсии шума на выходе СФ", "Измерение вероятности ложной тревоги",
                   "Измерение вероятности правильного обнаружения", "-", "Выполнить измерение"}));
    EXPECT_EQ(
        captions(window->popupMenu().actions()),
        QStringList({"Копировать схему лабораторной установки",
                     "Сохранить схему лабораторной установки", "-", "Измерение дисперсии",
                     "Измерение вероятности ложной тревоги",
                     "Измерение вероятности правильного обнаружения", "-", "Выполнить измерение"}));
    // These actions must each carry an icon.
    for (QAction* glyphed : {ui().N1, ui().N2, ui().N10, ui().N11, ui().N13, ui().N9, ui().N19})
        EXPECT_FALSE(glyphed->icon().isNull()) << glyphed->objectName().toStdString();
    // In N4, only N9 has a shortcut. The three setup items and the separator have none.
    for (QAction* any : ui().N4->actions())
        EXPECT_EQ(any->shortcut().isEmpty(), any != ui().N9) << any->text().toStdString();
    // N5 belongs to no QActionGroup, yet the marks read by selectionState are still exclusive at
    // start.
    EXPECT_EQ(ui().N5->actionGroup(), nullptr);
    EXPECT_EQ(selectionState(), "100100 1");
}

// Alt and a letter reach every menu and item: each has a mnemonic, none shared within its menu.
TEST_F(MainWindow, MenusAndTheirItemsHaveDistinctMnemonics) {
    const auto mnemonics = [](const QList<QAction*>& actions) {
        QString letters;
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            // Only the first "&" is taken. Its next letter is lowercased so that "Ф" and "ф" count
            // as the same mnemonic.
            const qsizetype at = a->text().indexOf(u'&');
            EXPECT_GE(at, 0) << a->text().toStdString();
            if (at >= 0)
                letters += a->text().at(at + 1).toLower();
        }
        return letters;
    };
    // The null entry makes the loop read the menu bar's actions from MainMenu1 instead of a
    // QMenu's.
    for (QMenu* menu :
         {static_cast<QMenu*>(nullptr), ui().N3, ui().N4, ui().N20, &window->popupMenu()}) {
        const QString letters = mnemonics(menu ? menu->actions() : ui().MainMenu1->actions());
        // A set is as long as the string only when no letter repeats. For example, "ффа" gives a
        // set of 2 against a length of 3.
        EXPECT_EQ(QSet<QChar>(letters.begin(), letters.end()).size(), letters.size())
            << letters.toStdString();
    }
}

TEST_F(MainWindow, F5AndCtrlEnterMeasureWithTheCommittedValues) {
    // N6 selects the false-alarm setup. Clearing StaticText2 before each key makes "1000" prove
    // that a new measurement ran with focus still in EditFloat2.
    ui().N6->trigger();
    const QKeyCombination keys[] = {QKeyCombination(Qt::Key_F5),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
                                    QKeyCombination(Qt::ControlModifier, Qt::Key_Enter)};
    for (const QKeyCombination key : keys) {
        ui().EditFloat2->setFocus();
        ui().StaticText2->clear();
        QTest::keyClick(ui().EditFloat2, key.key(), key.keyboardModifiers());
        EXPECT_EQ(ui().StaticText2->text(), "1000") << QKeySequence(key).toString().toStdString();
    }
}

// The three shortcuts of «Выполнить измерение», as a student presses them in a field.
struct Shortcut {
    const char* name;
    QKeyCombination key;
};
// The name only labels failures, since a QKeyCombination prints poorly.
const Shortcut kShortcuts[] = {
    {"F5", QKeyCombination(Qt::Key_F5)},
    {"Ctrl+Return", QKeyCombination(Qt::ControlModifier, Qt::Key_Return)},
    {"Ctrl+Enter", QKeyCombination(Qt::ControlModifier, Qt::Key_Enter)}};

// These must match the form's messages exactly, including the space before "\n" in the bad-text
// pair.
const QString kAboveMaxCorrected =
    "Введённое значение параметра больше максимально-допустимого.\n Произведена коррекция.";
const QString kAboveMaxRestored = "Введённое значение параметра больше максимально-допустимого.\n"
                                  " Прежнее значение параметра восстановлено.";
const QString kBadTextCorrected =
    "Строка ввода имеет некорректный формат или пуста. \n Произведена коррекция.";
const QString kBadTextRestored =
    "Строка ввода имеет некорректный формат или пуста. \n Значение параметра восстановлено.";

// Types the text over the field's text, as a student does, without leaving the field.
void typeOver(TEditFloat* field, const char* text) {
    // selectAll() and Backspace empty the field through key events, as typing does. Focus never
    // leaves, so nothing is committed until a shortcut or Tab.
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// A shortcut pressed while typing measures what the field shows: the row has the typed K or H,
// and the field keeps the focus for the next value.
TEST_F(MainWindow, ShortcutsMeasureTheValueTypedIntoTheField) {
    const JournalModel& journal = window->journal().journal();
    for (const Shortcut& shortcut : kShortcuts) {
        struct Typed {
            TEditFloat* field;
            const char* text;
            double gain, threshold;
        };
        // The second case expects gain 2.5 because the first case already committed 2.5 through
        // the same shortcut.
        for (const Typed& typed :
             {Typed{ui().EditFloat1, "2.5", 2.5, 25.0}, Typed{ui().EditFloat2, "40", 2.5, 40.0}}) {
            typeOver(typed.field, typed.text);
            const size_t before = journal.measurements().size();
            QTest::keyClick(typed.field, shortcut.key.key(), shortcut.key.keyboardModifiers());
            ASSERT_EQ(journal.measurements().size(), before + 1) << shortcut.name;
            EXPECT_EQ(journal.measurements().back().gain, typed.gain) << shortcut.name;
            EXPECT_EQ(journal.measurements().back().threshold, typed.threshold) << shortcut.name;
            EXPECT_EQ(QApplication::focusWidget(), typed.field) << shortcut.name;
            EXPECT_EQ(typed.field->text(), typed.text) << shortcut.name;
        }
        // Typing into EditFloat2 takes focus from EditFloat1, which commits its "1". The Tab then
        // commits "25", so each shortcut starts from K = 1 and H = 25, as checked after the loop.
        typeOver(ui().EditFloat1, "1");
        typeOver(ui().EditFloat2, "25");
        QTest::keyClick(ui().EditFloat2, Qt::Key_Tab);
    }
    EXPECT_EQ(window->model().FGain, 1.0);
    EXPECT_EQ(window->model().FThreshold, 25.0);
}

// A value out of range is corrected or restored, with the same message, as leaving the field
// would do it; the measurement then takes the value the field was left with. Leaving the field
// afterwards says nothing more.
TEST_F(MainWindow, ShortcutsCommitAValueOutOfRangeAsLeavingTheFieldWould) {
    struct Case {
        bool gainField;
        bool correct; // the field's mode: correct a bad entry, or restore the value before it
        const char* typed;
        double kept;
        QString message;
    };
    // Corrected cases clamp to the field's Max (1000 for K, 5000 for H). Restored cases return the
    // value set just before typing (3 for K, 40 for H).
    const Case cases[] = {
        {true, true, "2000", 1000.0, kAboveMaxCorrected},
        {true, false, "2000", 3.0, kAboveMaxRestored},
        {false, true, "9999", 5000.0, kAboveMaxCorrected},
        {false, false, "9999", 40.0, kAboveMaxRestored},
    };
    platform::MessageRecorder messages;
    const JournalModel& journal = window->journal().journal();
    for (const Shortcut& shortcut : kShortcuts) {
        for (const Case& c : cases) {
            TEditFloat* field = c.gainField ? ui().EditFloat1 : ui().EditFloat2;
            // This is a reference, so each later read sees the model's current committed value,
            // not a copy taken here.
            const double& committed =
                c.gainField ? window->model().FGain : window->model().FThreshold;
            const std::string name = std::string(shortcut.name) + " " + c.typed +
                                     (c.correct ? " corrected" : " restored");
            // SetVal followed by a Tab commits a known starting value, so the restore mode has 3
            // or 40 to go back to.
            field->SetCorrType(c.correct);
            field->SetVal(c.gainField ? 3.0 : 40.0);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Tab);

            // Left by Tab.
            typeOver(field, c.typed);
            messages.clear();
            QTest::keyClick(field, Qt::Key_Tab);
            // The messages and text produced by leaving are kept as the reference that the
            // shortcut path must reproduce exactly.
            const std::vector<QString> leftMessages = messages.texts();
            const QString leftText = field->text();
            EXPECT_EQ(leftMessages, std::vector<QString>{c.message}) << name;
            EXPECT_EQ(committed, c.kept) << name;

            // Committed by the shortcut.
            field->SetVal(c.gainField ? 3.0 : 40.0);
            typeOver(field, c.typed);
            messages.clear();
            const size_t before = journal.measurements().size();
            QTest::keyClick(field, shortcut.key.key(), shortcut.key.keyboardModifiers());
            EXPECT_EQ(messages.texts(), leftMessages) << name;
            EXPECT_EQ(field->text(), leftText) << name;
            EXPECT_EQ(field->Val(), c.kept) << name;
            ASSERT_EQ(journal.measurements().size(), before + 1) << name;
            const detector::Measurement& row = journal.measurements().back();
            EXPECT_EQ(c.gainField ? row.gain : row.threshold, c.kept) << name;

            // The shortcut already committed the field, so leaving it now must add no second
            // message.
            QTest::keyClick(field, Qt::Key_Tab);
            EXPECT_EQ(messages.texts(), leftMessages) << name << ": a second message on leaving";
        }
    }
}

// A text that is no number gets the field's message and the field's correction or restoration,
// as leaving would give, but no measurement: the value it ends with is not one the student
// typed. The generator stays where it was.
TEST_F(MainWindow, ShortcutsMeasureNothingWithATextThatIsNoNumber) {
    struct Case {
        bool gainField;
        bool correct;
        const char* typed;
        double kept;
        QString message;
    };
    // Typing brings in only digits and one decimal mark; a pasted text may be anything.
    const Case cases[] = {
        {true, true, "", 500.0, kBadTextCorrected},
        {true, false, "1,2,", 3.0, kBadTextRestored},
        {false, true, "1,2,", 2500.0, kBadTextCorrected},
        {false, false, "", 40.0, kBadTextRestored},
    };
    platform::MessageRecorder messages;
    const JournalModel& journal = window->journal().journal();
    // With a setup that measures chosen, any measurement that did slip through would change the
    // displays and the journal.
    ui().N6->trigger();
    for (const Shortcut& shortcut : kShortcuts) {
        for (const Case& c : cases) {
            TEditFloat* field = c.gainField ? ui().EditFloat1 : ui().EditFloat2;
            const std::string name = std::string(shortcut.name) + " '" + c.typed + "'" +
                                     (c.correct ? " corrected" : " restored");
            field->SetCorrType(c.correct);
            field->SetVal(c.gainField ? 3.0 : 40.0);
            typeOver(field, "");
            // The clipboard path is used because typing could not produce an empty or doubly
            // punctuated text in the field.
            QGuiApplication::clipboard()->setText(c.typed);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(field->text(), c.typed) << name;
            messages.clear();
            // The generator's state is captured so that an unchanged state afterwards shows no
            // random draws were taken.
            const auto noise = window->model().noise().state();
            QTest::keyClick(field, shortcut.key.key(), shortcut.key.keyboardModifiers());
            EXPECT_EQ(messages.texts(), std::vector<QString>{c.message}) << name;
            EXPECT_EQ(field->Val(), c.kept) << name;
            // The journal must stay empty across every iteration, since no case may add a row.
            EXPECT_TRUE(journal.measurements().empty()) << name;
            EXPECT_EQ(displays(), QStringList({"0", "0", "0"})) << name;
            EXPECT_EQ(window->model().noise().state(), noise) << name;
            EXPECT_EQ(QApplication::focusWidget(), field) << name;
        }
    }
}

TEST_F(MainWindow, EveryWayOfChoosingASetupSetsMarksAndPicture) {
    struct Way {
        const char* name;
        std::function<void(Ui::TForm1&, int)> choose;
    };
    const Way ways[] = {
        {"list",
         [](Ui::TForm1& form, int index) {
             // Keys walk the list as a user does; the list reports each choice.
             QComboBox* list = form.ComboBox1;
             list->setFocus();
             // The loop steps one entry at a time toward the target, so the list reports each
             // intermediate choice just as a user's key presses would.
             while (list->currentIndex() != index)
                 QTest::keyClick(list, list->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
         }},
        {"main menu",
         [](Ui::TForm1& form, int index) {
             QAction* items[] = {form.N5, form.N6, form.N7};
             items[index]->trigger();
         }},
        {"pop-up menu",
         [](Ui::TForm1& form, int index) {
             QAction* items[] = {form.N15, form.N16, form.N17};
             items[index]->trigger();
         }},
    };
    // Picture numbers do not follow the list order: the second setup shows Image3 and the third
    // shows Image2.
    const char* expected[] = {"100100 1", "010010 3", "001001 2"};
    for (const auto& way : ways) {
        // The repeated 2 checks that choosing the current setup again still leaves the marks and
        // picture right.
        for (int index : {1, 2, 2, 0, 1}) {
            // A list reports no change when nothing is chosen anew.
            if (way.name == std::string("list") && index == ui().ComboBox1->currentIndex())
                continue;
            // A nonzero display makes the reset to "0" visible after each choice.
            ui().StaticText1->setText("7");
            way.choose(ui(), index);
            EXPECT_EQ(ui().ComboBox1->currentIndex(), index) << way.name;
            EXPECT_EQ(selectionState(), expected[index]) << way.name << " index " << index;
            EXPECT_EQ(displays(), QStringList({"0", "0", "0"})) << way.name;
        }
    }
}

TEST_F(MainWindow, ChoosingASetupLeavesModelAndFieldsAlone) {
    ui().EditFloat1->setText("3.5");
    leaveField(ui().EditFloat1);
    // The setup is chosen once from the main menu and once from the pop-up menu.
    ui().N7->trigger();
    ui().N16->trigger();
    EXPECT_EQ(window->model().FGain, 3.5);
    EXPECT_EQ(ui().EditFloat1->text(), "3.5");
    // Equality with a freshly built model's generator shows that choosing setups took no random
    // draws.
    EXPECT_EQ(window->model().noise().state(), detector::DetectorModel(0).noise().state());
}

TEST_F(MainWindow, MeasurementsShowTheirReadings) {
    // This model repeats the window's calls in the same order, so its generator stays in step and
    // yields the expected counts.
    detector::DetectorModel expected(0);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    // The register value is shown with a comma as the decimal mark.
    EXPECT_EQ(displays(), QStringList({"97,92", "1", "0"}));
    expected.MeasureVariance();

    ui().N6->trigger();
    ui().N9->trigger();
    EXPECT_EQ(displays(), QStringList({"0", "1000", QString::number(expected.CountFalseAlarms())}));

    ui().N7->trigger();
    ui().N19->trigger();
    EXPECT_EQ(displays(), QStringList({"0", "1000", "1000"}));
    expected.CountDetections();
    // Matching generator states show that the window made the same draws, in the same order, as
    // the three calls on the expected model.
    EXPECT_EQ(window->model().noise().state(), expected.noise().state());
}

TEST_F(MainWindow, MeasurementUsesCommittedValuesOnly) {
    ui().N7->trigger();
    // H = 100 with K = 0: every detection trial ends at exactly 100, which is not above it.
    ui().EditFloat1->setText("0");
    leaveField(ui().EditFloat1);
    ui().EditFloat2->setText("100");
    leaveField(ui().EditFloat2);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    EXPECT_EQ(displays(), QStringList({"0", "1000", "0"}));

    // Typed but never left: the command still measures with H = 100.
    ui().EditFloat2->setFocus();
    ui().EditFloat2->setText("99");
    // Triggering N9 directly, unlike a shortcut key pressed in the field, does not commit the text
    // still being typed.
    ui().N9->trigger();
    EXPECT_EQ(displays(), QStringList({"0", "1000", "0"}));
    EXPECT_EQ(window->model().FThreshold, 100.0);
}

// An empty field is bad text; in the default corrected mode it commits the middle of its range: (0
// + 1000) / 2 = 500 for K and (0 + 5000) / 2 = 2500 for H.
TEST_F(MainWindow, EmptyFieldsCommitTheMiddleOfTheirRange) {
    platform::MessageRecorder messages;
    ui().EditFloat1->clear();
    leaveField(ui().EditFloat1);
    ui().EditFloat2->clear();
    leaveField(ui().EditFloat2);
    const QString badText =
        "Строка ввода имеет некорректный формат или пуста. \n Произведена коррекция.";
    // One message per field: two fields left, two messages.
    EXPECT_EQ(messages.texts(), (std::vector<QString>{badText, badText}));
    EXPECT_EQ(window->model().FGain, 500.0);
    EXPECT_EQ(window->model().FThreshold, 2500.0);
    EXPECT_EQ(ui().EditFloat1->text(), "500");
}

TEST_F(MainWindow, CommandEndsWithTheDefaultCursor) {
    // Index -1 leaves the combo box with no current item. The command must still hand back the
    // default cursor and leave no override cursor in place.
    for (int index : {0, 1, 2, -1}) {
        platform::setScreenCursor(ScreenCursor::AppStart);
        ui().ComboBox1->setCurrentIndex(index);
        ui().N9->trigger();
        EXPECT_EQ(platform::screenCursor(), ScreenCursor::Default) << index;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << index;
    }
    EXPECT_EQ(displays(), QStringList({"0", "0", "0"}));
}

TEST_F(MainWindow, ExitEndsTheEventLoop) {
    // The zero-delay timer fires once exec() is running. The 5-second timer exits with 1 only if
    // Exit never ended the loop, so a hang fails the test instead of blocking it.
    QTimer::singleShot(0, ui().N13, &QAction::trigger);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(MainWindow, TappingAltInAFieldCommitsNothingUntilTheFieldIsLeft) {
    platform::MessageRecorder messages;
    ui().EditFloat1->setFocus();
    ui().EditFloat1->setText("2000");
    // Alt moves focus to the menu bar and Escape returns it. Neither counts as leaving the field,
    // so the out-of-range 2000 is neither reported nor committed.
    QTest::keyClick(ui().EditFloat1, Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), ui().MainMenu1);
    QTest::keyClick(ui().MainMenu1, Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), ui().EditFloat1);
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(window->model().FGain, 1.0);

    // Tab does leave the field. In the default corrected mode, 2000 is clamped to Max 1000 with
    // one message.
    QTest::keyClick(ui().EditFloat1, Qt::Key_Tab);
    EXPECT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(window->model().FGain, 1000.0);
}

TEST_F(MainWindow, EnterOnTheFocusedButtonRunsTheMeasurement) {
    // Choosing the setup clears the displays; only a measurement fills them again.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // N5 selects the variance setup, whose one-trial measurement shows "1" in StaticText2.
        ui().N5->trigger();
        ui().Button2->setFocus();
        QTest::keyClick(ui().Button2, key);
        EXPECT_EQ(ui().StaticText2->text(), "1") << "key " << key;
    }
}

TEST(MainWindowSize, SmallScreensMaximiseTheWindow) {
    struct Screen {
        QSize size;
        bool maximised;
    };
    // The window maximises when the width is at most 800 or the height is at most 600. So 800x1024
    // and 1280x600 maximise, while 801x601 does not.
    const Screen screens[] = {{{800, 1024}, true},
                              {{1280, 600}, true},
                              {{1024, 768}, false},
                              {{801, 601}, false},
                              {{800, 600}, true}};
    for (const auto& s : screens) {
        const platform::ScopedService<platform::setScreenSizeSource> screen([&] { return s.size; });
        // Each window is built against its own screen size and checked without being shown. No
        // fixture is used here.
        TForm1 window(1u);
        EXPECT_EQ(window.windowState().testFlag(Qt::WindowMaximized), s.maximised)
            << s.size.width() << "x" << s.size.height();
    }
    // This test has no TearDown, so it resets the cursor itself.
    platform::setScreenCursor(ScreenCursor::Default);
}

} // namespace
