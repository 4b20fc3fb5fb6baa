// The lab manual: its links lead somewhere, its variants table is the program's, its task links
// set the bench as the variant says (asking for the variant first when there is none), and the
// menu «Справка» opens it with F1 and tells the session's seed in «О программе».
#include "analysis/variants.h"
#include "main_window/Unit1.h"
#include "platform/message_box.h"
#include "platform/number_box.h"
#include "platform/screen.h"
#include "platform/screen_cursor.h"
#include "platform/seam.h"
#include "qt_printers.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace analysis = detector::analysis;

// A shown main window with a seeded model, its splash gone, and the number box answered by
// the test.
class Manual : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TForm1>(1797087786u);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("THelloForm"))
                w->close();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        platform::setScreenCursor(platform::ScreenCursor::Default);
    }
    Ui::TForm1& ui() { return window->form(); }
    QTextDocument& document() { return *window->manual().form().text->document(); }
    // The manual's one table: the variants.
    QTextTable* variantsTable() {
        for (QTextFrame* frame : document().rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                return table;
        return nullptr;
    }
    void follow(const char* link) { window->manual().followLink(QUrl(QString::fromUtf8(link))); }

    platform::ScopedService<platform::setScreenSizeSource> m_screen{
        [] { return QSize(1920, 1080); }};
    std::optional<int> m_answer;
    std::vector<QString> m_asked;
    platform::ScopedService<platform::setNumberSink> m_numbers{
        [this](const QString& text, int minimum, int maximum) {
            m_asked.push_back(QStringLiteral("%1 [%2…%3]").arg(text).arg(minimum).arg(maximum));
            return m_answer;
        }};
    std::unique_ptr<TForm1> window;
};

// Every link names an anchor of the text or a task the program knows, every task is linked,
// every picture is in the resources, and the contents list the eight sections.
TEST_F(Manual, LinksLeadToSectionsAndTasksThatExist) {
    QSet<QString> anchors;
    QStringList links;
    QStringList pictures;
    for (QTextBlock block = document().begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames())
                anchors.insert(name);
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                links << format.anchorHref();
            if (format.isImageFormat())
                pictures << format.toImageFormat().name();
        }
    }
    const analysis::Variant variant = *analysis::findVariant(1);
    QSet<QString> tasksLinked;
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        const QUrl url(link);
        if (url.scheme() == u"action") {
            EXPECT_TRUE(analysis::taskSettings(url.path().toStdString(), variant));
            tasksLinked.insert(url.path());
        } else {
            EXPECT_TRUE(link.startsWith(u'#'));
            EXPECT_TRUE(anchors.contains(url.fragment()));
        }
    }
    QSet<QString> names;
    for (const std::string_view name : analysis::taskLinkNames())
        names.insert(QString::fromUtf8(name.data(), qsizetype(name.size())));
    EXPECT_EQ(tasksLinked, names);
    EXPECT_EQ(pictures.size(), 3);
    for (const QString& picture : pictures)
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/resources/") + picture))
            << picture.toStdString();

    const QTreeWidget& contents = *window->manual().form().contents;
    QStringList sections;
    for (int i = 0; i < contents.topLevelItemCount(); ++i)
        sections << contents.topLevelItem(i)->text(0);
    EXPECT_EQ(sections, (QStringList{"1. Цель работы", "2. Лабораторный стенд", "3. Теория",
                                     "4. Задания", "5. Варианты", "6. Отчёт",
                                     "7. Контрольные вопросы", "8. Для преподавателя"}));
    EXPECT_EQ(contents.topLevelItem(3)->childCount(), 4); // the four tasks
}

// The table in the text is the program's own: a row per variant with its number and task 1's K.
TEST_F(Manual, VariantsTableShowsEveryVariantOfTheProgram) {
    QTextTable* table = variantsTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2 + analysis::kVariantCount);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const analysis::Variant& v : analysis::variants()) {
        SCOPED_TRACE(v.number);
        const int row = 1 + v.number;
        EXPECT_EQ(table->cellAt(row, 0).firstCursorPosition().block().text(),
                  QString::number(v.number));
        QStringList gains;
        for (double k : v.varianceGains)
            gains << russian.toString(k);
        EXPECT_EQ(table->cellAt(row, 1).firstCursorPosition().block().text(), gains.join("; "));
    }
}

// Variant 7: task 1 at K 0,6…; task 2 at K 4 from H 40 to 140 by 10; task 3 at K 2 with
// Pлт 0,1 (25,6 mV), and its curve over K 2…8 by 0,5 at that Pлт; task 4 at K 2, 3 and 8 over
// H 0…420 by 2; 50 runs in the analysis window.
TEST_F(Manual, TaskLinksSetTheBenchAsTheVariantSays) {
    window->setVariant(7);
    struct Bench {
        const char* link;
        int setup;
        double gain;
        double threshold;
    };
    const Bench benches[] = {
        {"action:task1", 0, 0.6, 25}, // the variance leaves H as it was
        {"action:task2", 1, 4, 40},
        {"action:task3", 2, 2, 25.6},
    };
    for (const Bench& b : benches) {
        SCOPED_TRACE(b.link);
        ui().EditFloat2->SetVal(25);
        window->EditFloat2Exit();
        follow(b.link);
        EXPECT_EQ(ui().ComboBox1->currentIndex(), b.setup);
        EXPECT_TRUE(ui().Image1->isVisible() == (b.setup == 0));
        EXPECT_EQ(ui().EditFloat1->Val(), b.gain);
        EXPECT_EQ(ui().EditFloat2->Val(), b.threshold);
        EXPECT_EQ(window->model().FGain, b.gain);
        EXPECT_EQ(window->model().FThreshold, b.threshold);
    }

    struct Curve {
        const char* link;
        int kind;
        double gain;
        double from, to, step;
        QString moreGains;
        double falseAlarm;
    };
    const Curve curves[] = {
        {"action:curve2", 0, 4, 40, 140, 10, "", 0.01},
        {"action:task4", 3, 2, 0, 420, 2, "3; 8", 0.01},
        {"action:curve3", 4, 2, 2, 8, 0.5, "", 0.1},
    };
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.link);
        follow(c.link);
        AnalysisWindow& analysis = window->analysis();
        const Ui::CurvePage& page = analysis.curvePage().form();
        EXPECT_TRUE(analysis.isVisible());
        EXPECT_EQ(analysis.form().tabs->currentWidget(), &analysis.curvePage());
        EXPECT_EQ(page.curveKind->currentIndex(), c.kind);
        EXPECT_EQ(page.curveGain->Val(), c.gain);
        EXPECT_EQ(page.curveFrom->Val(), c.from);
        EXPECT_EQ(page.curveTo->Val(), c.to);
        EXPECT_EQ(page.curveStep->Val(), c.step);
        EXPECT_EQ(page.curveRuns->value(), 50);
        EXPECT_EQ(page.curveGains->text(), c.moreGains);
        EXPECT_EQ(page.curveFalseAlarm->Val(), c.falseAlarm);
    }
    // The bench's link of task 3 works as before the curve's.
    follow("action:task3");
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 2);
    EXPECT_EQ(ui().EditFloat2->Val(), 25.6);
    EXPECT_TRUE(m_asked.empty());
}

// Every K and H that the variants table prints, and every threshold of task 2's sweep, typed into
// the bench's four-character fields exactly as printed, is the variant's own value; and so is
// what each task link of every variant puts into a field.
TEST_F(Manual, EveryValueOfTheVariantsTypesIntoTheFieldsAsPrinted) {
    QTextTable* table = variantsTable();
    ASSERT_NE(table, nullptr);
    const auto cellNumbers = [&](int row, int column) {
        QStringList numbers;
        const QString text = table->cellAt(row, column).firstCursorPosition().block().text();
        static const QRegularExpression number(QStringLiteral("[0-9]+(,[0-9]+)?"));
        for (const QRegularExpressionMatch& m : number.globalMatch(text))
            numbers << m.captured();
        return numbers;
    };
    // Types the text into the field as printed, leaves the field and gives back the value.
    const auto typed = [&](TEditFloat* field, const QString& text) {
        EXPECT_LE(text.size(), field->maxLength()) << text.toStdString();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        ui().ComboBox1->setFocus();
        // The field shows the locale's decimal mark: the same text with it.
        EXPECT_EQ(QString(field->text()).replace(u'.', u','), QString(text).replace(u'.', u','));
        return field->Val();
    };
    const auto decimal = [](QString text) { return text.replace(u',', u'.').toDouble(); };
    for (const analysis::Variant& v : analysis::variants()) {
        SCOPED_TRACE(v.number);
        const int row = 1 + v.number;
        // Task 1's K, task 2's K, task 3's K, task 4's K.
        for (const int column : {1, 2, 5, 8})
            for (const QString& k : cellNumbers(row, column))
                EXPECT_EQ(typed(ui().EditFloat1, k), decimal(k));
        // Task 2's thresholds: every one of the sweep «from…to через step».
        const QStringList sweep = cellNumbers(row, 3);
        ASSERT_EQ(sweep.size(), 3);
        const analysis::SweptRange thresholds = analysis::falseAlarmThresholds(v);
        EXPECT_EQ(decimal(sweep[0]), thresholds.from);
        EXPECT_EQ(decimal(sweep[1]), thresholds.to);
        EXPECT_EQ(decimal(sweep[2]), thresholds.step);
        for (int i = 0; i <= 10; ++i) {
            const double h = thresholds.from + i * thresholds.step;
            const QString text = QLocale(QLocale::Russian).toString(h, 'g', 6);
            EXPECT_NEAR(typed(ui().EditFloat2, text), h, 1e-9);
        }
        // Task 3's thresholds, the Neyman–Pearson ones of its gains; task 4's last threshold.
        const QStringList neymanPearson = cellNumbers(row, 7);
        ASSERT_EQ(neymanPearson.size(), 5);
        for (std::size_t i = 0; i < v.detectionGains.size(); ++i)
            EXPECT_EQ(typed(ui().EditFloat2, neymanPearson[static_cast<int>(i)]),
                      analysis::neymanPearsonThreshold(v.detectionGains[i], v.detectionFalseAlarm));
        for (const QString& h : cellNumbers(row, 9))
            EXPECT_EQ(typed(ui().EditFloat2, h), analysis::rocThresholds(v).to);

        window->setVariant(v.number);
        for (const char* link : {"action:task1", "action:task2", "action:task3"}) {
            follow(link);
            for (TEditFloat* field : {ui().EditFloat1, ui().EditFloat2}) {
                const double value = field->Val();
                EXPECT_EQ(typed(field, field->text()), value) << link;
            }
        }
        for (const char* link : {"action:curve2", "action:task4", "action:curve3"}) {
            follow(link);
            const Ui::CurvePage& page = window->analysis().curvePage().form();
            for (TEditFloat* field : {page.curveGain, page.curveFrom, page.curveTo, page.curveStep})
                EXPECT_LE(field->text().size(), 4) << link << " " << field->text().toStdString();
        }
        // The curve of task 3 measures at every K of the task, and at its Pлт.
        const Ui::CurvePage& page = window->analysis().curvePage().form();
        const std::vector<double> gains =
            analysis::valueRange(page.curveFrom->Val(), page.curveTo->Val(), page.curveStep->Val())
                .values;
        for (const double k : v.detectionGains)
            EXPECT_NE(std::find(gains.begin(), gains.end(), k), gains.end()) << k;
        EXPECT_EQ(page.curveFalseAlarm->Val(), v.detectionFalseAlarm);
    }
}

TEST_F(Manual, TaskLinkAsksForTheVariantFirstWhenThereIsNone) {
    follow("action:task2");
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0],
              "Задание настраивается по варианту. Введите номер своего варианта: [1…99]");
    EXPECT_EQ(window->variant(), std::nullopt); // cancelled: nothing changes
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 0);
    EXPECT_EQ(ui().EditFloat1->Val(), 1);

    m_answer = 42; // the table's variant 12: task 2 at K 1,6 from H 16
    follow("action:task2");
    EXPECT_EQ(window->variant(), 42);
    EXPECT_EQ(ui().ComboBox1->currentIndex(), 1);
    EXPECT_EQ(ui().EditFloat1->Val(), 1.6);
    EXPECT_EQ(ui().EditFloat2->Val(), 16);

    follow("action:task1"); // the variant is the session's now: not asked again
    EXPECT_EQ(m_asked.size(), 2u);
    EXPECT_EQ(ui().EditFloat1->Val(), 0.6);
}

TEST_F(Manual, SectionLinksShowTheSectionAndUnknownLinksAreRefused) {
    follow("#neyman-pearson");
    const QTreeWidgetItem* current = window->manual().form().contents->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), "3.5. Порог по критерию Неймана — Пирсона");
    EXPECT_THROW(follow("action:task9"), std::runtime_error);
    EXPECT_THROW(follow("https://example.org/"), std::runtime_error);
}

TEST_F(Manual, FindsTextRoundTheEndAndSaysWhenThereIsNone) {
    ManualWindow& manual = window->manual();
    manual.open();
    QApplication::setActiveWindow(&manual);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&manual));
    QTest::keyClick(manual.form().text, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(manual.form().findText->hasFocus());

    manual.form().findText->setText(QStringLiteral("цель работы"));
    ASSERT_TRUE(manual.findText()); // the heading of section 1
    const int first = manual.form().text->textCursor().position();
    ASSERT_TRUE(manual.findText()); // the report's «Цель работы» in section 6
    const int second = manual.form().text->textCursor().position();
    EXPECT_GT(second, first);
    ASSERT_TRUE(manual.findText()); // round the end, back to the first
    EXPECT_EQ(manual.form().text->textCursor().position(), first);
    EXPECT_EQ(manual.form().text->textCursor().selectedText().toLower(), "цель работы");

    manual.form().findText->setText(QStringLiteral("квазар"));
    EXPECT_FALSE(manual.findText());
    EXPECT_EQ(manual.form().findStatus->text(), "Не найдено");
}

TEST_F(Manual, F1OpensTheManual) {
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_TRUE(window->manual().isVisible());
    EXPECT_EQ(window->manual().windowTitle(), "Методические указания");
}

// The manual opens at the form's size, 1060 x 680, where the screen has room for it, and never
// larger than the screen's available area, frame and all, where it has not; a size the student
// gave it is kept likewise.
TEST_F(Manual, OpensNoLargerThanTheScreen) {
    struct Screen {
        QRect area;
        bool widthCut;
        bool heightCut;
    };
    const Screen screens[] = {
        {{0, 0, 1920, 1080}, false, false},
        {{0, 0, 1024, 768}, true, false},
        // A panel along the top of the screen.
        {{0, 32, 1024, 736}, true, false},
        {{0, 0, 1280, 600}, false, true},
        {{1920, 0, 800, 600}, true, true},
    };
    ManualWindow& manual = window->manual();
    for (const Screen& screen : screens) {
        const std::string name = ::testing::PrintToString(screen.area);
        const platform::ScopedService<platform::setScreenAreaSource> area(
            [&](const QWidget&) { return screen.area; });
        manual.resize(1060, 680);
        ui().helpManual->trigger();
        ASSERT_TRUE(manual.isVisible()) << name;
        const QSize framed = manual.frameGeometry().size();
        EXPECT_TRUE(screen.widthCut ? framed.width() == screen.area.width()
                                    : manual.width() == 1060)
            << name << " " << framed.width();
        EXPECT_TRUE(screen.heightCut ? framed.height() == screen.area.height()
                                     : manual.height() == 680)
            << name << " " << framed.height();
        manual.close();
    }
    // Made smaller by the student, it opens as it was left.
    const platform::ScopedService<platform::setScreenAreaSource> large(
        [](const QWidget&) { return QRect(0, 0, 1920, 1080); });
    manual.resize(700, 500);
    ui().helpManual->trigger();
    EXPECT_EQ(manual.size(), QSize(700, 500));
}

TEST_F(Manual, AboutTellsTheVersionAndTheSessionsSeed) {
    platform::MessageRecorder messages;
    ui().helpAbout->trigger();
    ASSERT_EQ(messages.texts().size(), 1u);
    const QString& text = messages.texts()[0];
    EXPECT_TRUE(text.contains("Версия " DETECTOR_LAB_VERSION ", дата сборки "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Начальное значение генератора в этом сеансе: 1797087786."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("man detector-measure")) << text.toStdString();
}

} // namespace
