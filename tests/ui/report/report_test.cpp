#include "analysis/theory.h"
#include "journal_window/journal_model.h"
#include "main_window/Unit1.h"
#include "numbers/number_text.h"
#include "platform/print_dialog.h"
#include "platform/save_dialog.h"
#include "platform/seam.h"
#include "report/report_document.h"
#include "report/report_pages.h"
#include "report/report_tables.h"
#include "report/report_title.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// What a poppler tool prints for the file.
QString poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A session of the three setups, enough rows to run onto a second page, and a report of it.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        journal.setSeed(4242u);
        journal.setVariant(12);
        journal.setStudent(QStringLiteral("Иванова Мария"));
        journal.setGroup(QStringLiteral("РТ-21"));
        using detector::Setup;
        // Task 1 of variant 12: K 0,6 and 1,3; task 2: K 1,6 over H; task 3: K 1,5 at the
        // Neyman–Pearson H 24,7; task 4: a check point at K 2, H 100; and rows of no task.
        for (int i = 0; i < 3; ++i)
            journal.add({Setup::Variance, 0.6, 25.0, {35.0 + i, 1, 0}, 0});
        journal.add({Setup::Variance, 1.3, 25.0, {170.0, 1, 0}, 0});
        journal.add({Setup::FalseAlarm, 1.6, 16.0, {0.0, 1000, 150}, 0});
        journal.add({Setup::FalseAlarm, 1.6, 20.0, {0.0, 1000, 25}, 0});
        journal.add({Setup::Detection, 1.5, 24.7, {0.0, 1000, 999}, 0});
        journal.add({Setup::FalseAlarm, 1.5, 24.7, {0.0, 1000, 52}, 0});
        journal.add({Setup::FalseAlarm, 2.0, 100.0, {0.0, 1000, 0}, 0});
        journal.add({Setup::Detection, 2.0, 100.0, {0.0, 1000, 497}, 0});
        journal.add({Setup::Variance, 5.0, 25.0, {2520.0, 1, 0}, 0});
        journal.add({Setup::Detection, 10.0, 20.0, {0.0, 1000, 790}, 0});
        journal.add(session::Series{session::Series::Kind::FalseAlarmOverThreshold,
                                    4243u,
                                    10,
                                    1.6,
                                    0.0,
                                    {16.0, 56.0, 4.0},
                                    1207});
        // A figure with a line and a word of its own, which the page must keep as text.
        QPicture picture;
        {
            QPainter painter(&picture);
            painter.drawLine(0, 0, kReportFigureLayout.width(), kReportFigureLayout.height());
            painter.drawText(QPointF(20, 40), QStringLiteral("Метка рисунка"));
        }
        content.analysisFigures.push_back(
            {picture,
             QStringLiteral("Характеристики: Pлт от H, K = 1"),
             {QStringLiteral("detector-measure series --seed 4243 --runs 10 --gain 1 "
                             "--threshold 0:40:10 false-alarm")},
             {}});
        content.session = {QStringLiteral("Иванова Мария"), QStringLiteral("РТ-21"), 12, 4242u};
        content.title = {QStringLiteral("Уральский университет"),
                         QStringLiteral("Радиотехнический факультет, кафедра радиоприёма"),
                         QStringLiteral("Статистическая радиотехника"),
                         QStringLiteral("3"),
                         QStringLiteral("доц. Сидоров С. С."),
                         QStringLiteral("Екатеринбург")};
        content.date = QDate(2026, 12, 12);
        content.journal = &journal.record();
        content.conclusions = QStringLiteral("Дисперсия растёт как K², измерения согласуются.");
        path = dir.filePath(QStringLiteral("report.pdf"));
    }
    void write() {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reportPdf(content));
    }
    QString text() { return poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}); }
    // The text with each table row on one line and every run of blanks one space.
    QString rowsText() {
        return poppler(QStringLiteral("pdftotext"),
                       {QStringLiteral("-layout"), path, QStringLiteral("-")})
            .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    }

    QTemporaryDir dir;
    JournalModel journal{[] { return QTime(10, 15, 0); }};
    ReportContent content;
    QString path;
};

// The number as the report's tables print it.
QString decimal(double value, int decimals) {
    return QString::fromStdString(numbers::withDecimalComma(numbers::fixedText(value, decimals)));
}

TEST_F(ReportTest, HoldsTheSessionAsText) {
    write();
    const QString all = text().replace(u'\n', u' ');
    for (const QString& expected :
         {// The title page.
          QStringLiteral("УРАЛЬСКИЙ УНИВЕРСИТЕТ"), QStringLiteral("кафедра радиоприёма"),
          QStringLiteral("по лабораторной работе № 3"),
          QStringLiteral("«Исследование обнаружителя сигналов»"),
          QStringLiteral("по дисциплине «Статистическая радиотехника»"),
          QStringLiteral("Вариант 12"), QStringLiteral("Выполнил: студент группы РТ-21"),
          QStringLiteral("Иванова Мария"), QStringLiteral("Проверил:"),
          QStringLiteral("доц. Сидоров С. С."), QStringLiteral("Екатеринбург 2026"),
          QStringLiteral("12.12.2026"), QStringLiteral("detector-lab " DETECTOR_LAB_VERSION),
          // The body, by task.
          QStringLiteral("Цель работы"), QStringLiteral("Схемы установок"),
          QStringLiteral("Рисунок 1 — Схема установки «Измерение дисперсии»"),
          QStringLiteral("Задание 1. Дисперсия шума в зависимости от K"),
          QStringLiteral("Задание 2. Вероятность ложной тревоги в зависимости от порога"),
          QStringLiteral("Задание 3. Вероятность обнаружения в зависимости от K при"),
          QStringLiteral("Задание 4. Характеристики обнаружения"),
          QStringLiteral("Прочие измерения"), QStringLiteral("Среднее показание для каждого K"),
          QStringLiteral("Проверочные точки характеристик"),
          // Task 3's detections at its Neyman–Pearson threshold, over q.
          QStringLiteral("Вероятность правильного обнаружения в зависимости от q"), QStringLiteral("итог серии 1207"),
          QStringLiteral("Pлт = ½·erfc"), content.conclusions,
          QStringLiteral("Характеристики: Pлт от H, K = 1"),
          QStringLiteral("Повтор: detector-measure series --seed 4243 --runs 10"),
          // The appendix: every command on its own line.
          QStringLiteral("Приложение. Проверка"), journalDigest(journal.record()),
          // The figures are drawn as lines and text: their words are the page's text.
          QStringLiteral("Метка рисунка"), QStringLiteral("Коэффициент K")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
    // No exponent anywhere, even for the smallest interval's bound.
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\de[-+]\\d"))));
    const QString rows = rowsText();
    for (const QString& line : {QStringLiteral("\ndetector-measure --seed 4242 variance@0.6@25"),
                                QStringLiteral("\ndetector-measure series --seed 4243")})
        EXPECT_TRUE(rows.contains(line)) << line.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("0 … 0,003682"))) << all.toStdString();

    // The only pictures of pixels are the schematics of the three setups used.
    const QStringList images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2 + 3) << images.join(u'\n').toStdString();

    const QString fonts = poppler(QStringLiteral("pdffonts"), {path});
    const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
}

// The tables that a task derives from its rows carry the theory's numbers: task 1's mean
// reading per K beside 100·K², task 3's q, H and the probabilities at the Neyman–Pearson
// threshold.
TEST_F(ReportTest, DerivedTablesCarryTheTheory) {
    write();
    const QString all = rowsText();
    namespace analysis = detector::analysis;
    const analysis::Interval range = analysis::varianceReadingRange(0.6);
    const analysis::CountRow detection = analysis::countRow(1.5, 24.7, true, 999, 1000);
    const analysis::CountRow falseAlarm = analysis::countRow(1.5, 24.7, false, 52, 1000);
    for (const QString& expected :
         {// K 0,6: three readings, their mean 36,00, the theory and one reading's range.
          QStringLiteral("0,6 3 36,00 ") + decimal(analysis::expectedVarianceReading(0.6), 2) +
              QStringLiteral(" ") + decimal(range.low, 2) + QStringLiteral(" … ") +
              decimal(range.high, 2),
          // K 1,5: q = 10/K, then Pпо and Pлт, each with its interval and theory.
          QStringLiteral("1,5 6,67 24,7 0,999 ") +
              QString::fromStdString(numbers::plainProbabilityText(detection.low)),
          QString::fromStdString(numbers::plainProbabilityText(detection.theory)) +
              QStringLiteral(" 0,052 ") +
              QString::fromStdString(numbers::plainProbabilityText(falseAlarm.low))})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << "\n" << all.toStdString();
}

// The manual's section «Отчёт» tells the student what the report holds: each part that the report
// makes is named there, by the heading the report gives it.
TEST_F(ReportTest, TheManualNamesEveryPartOfTheReport) {
    content.answers = {QString(), QStringLiteral("Импульс складывается когерентно.")};
    write();
    const QString report = text();
    QFile file(QStringLiteral(":/resources/manual.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll());
    const qsizetype start = manual.indexOf(QStringLiteral("6. Отчёт</h2>"));
    const qsizetype end = manual.indexOf(QStringLiteral("<h2>"), start);
    ASSERT_GT(start, 0);
    const QString section = manual.mid(start, end - start);
    for (const QString& part :
         {QStringLiteral("Цель работы"), QStringLiteral("Схемы установок"),
          QStringLiteral("Прочие измерения"), QStringLiteral("Мои измерения"),
          QStringLiteral("Расчёты окна анализа"), QStringLiteral("Формулы теории"),
          QStringLiteral("Ответы на контрольные вопросы"), QStringLiteral("Выводы"),
          QStringLiteral("Приложение. Проверка")}) {
        EXPECT_TRUE(report.contains(part)) << part.toStdString();
        EXPECT_TRUE(section.contains(QStringLiteral("«") + part + QStringLiteral("»")))
            << part.toStdString();
    }
    // An answered question is printed under its question; an unanswered one is left out.
    EXPECT_TRUE(report.contains(QStringLiteral("Импульс складывается когерентно.")));
    EXPECT_TRUE(report.contains(QStringLiteral("2. Почему импульс без шума")));
    EXPECT_FALSE(report.contains(QStringLiteral("1. Какова импульсная характеристика")));
}

// A task's table that runs onto the next page takes its header with it; no row is split between
// pages; empty conclusions leave ruled space.
TEST_F(ReportTest, RepeatsTableHeadersAndRulesEmptyConclusions) {
    for (int i = 0; i < 80; ++i)
        journal.add({detector::Setup::Variance, 0.6, 25.0, {30.0 + i, 1, 0}, 0});
    content.conclusions.clear();
    write();
    const QStringList pages = text().split(u'\f');
    int pagesWithRows = 0;
    for (const QString& page : pages) {
        if (!page.contains(QStringLiteral("0,6 ")) || !page.contains(QStringLiteral("… ")))
            continue;
        ++pagesWithRows;
        EXPECT_TRUE(page.contains(QStringLiteral("Показание,"))) << page.toStdString();
    }
    EXPECT_GE(pagesWithRows, 2);
    EXPECT_TRUE(text().contains(QStringLiteral("Выводы")));
}

// The PDF names its title, author, subject and seed, on A4 pages; the names proposed for the
// report's file and the journal's say whose they are.
TEST_F(ReportTest, NamesItsAuthorAndItsFile) {
    write();
    const QString info = poppler(QStringLiteral("pdfinfo"), {path});
    for (const QString& expected :
         {QStringLiteral("Title:\\s+Отчёт по лабораторной работе «Исследование обнаружителя "
                         "сигналов»"),
          QStringLiteral("Author:\\s+Иванова Мария"),
          QStringLiteral("Subject:\\s+Лабораторная работа № 3, группа РТ-21, вариант 12"),
          QStringLiteral("Keywords:\\s+начальное значение генератора 4242"),
          QStringLiteral("\\(A4\\)")})
        EXPECT_TRUE(info.contains(QRegularExpression(expected))) << info.toStdString();

    const struct {
        ReportSession who;
        const char* name;
    } names[] = {
        {{QStringLiteral("Петров Пётр"), QStringLiteral("Р-32"), 12, 0},
         "Отчёт — Петров П., Р-32, вариант 12.pdf"},
        {{QStringLiteral(" Петров  Пётр Иванович "), QString(), std::nullopt, 0},
         "Отчёт — Петров П. И..pdf"},
        {{QString(), QStringLiteral("Р/32"), 3, 0}, "Отчёт — Р-32, вариант 3.pdf"},
        {{}, "Отчёт.pdf"},
    };
    for (const auto& [who, name] : names) {
        content.session = who;
        EXPECT_EQ(reportFileName(content), QString::fromUtf8(name));
    }
}

// What the student types is printed as the letters typed: markup stays words, a picture it names
// is not loaded, a formula is not worked out, right-to-left text keeps its letters.
TEST_F(ReportTest, PrintsTypedTextLiterallyAndLoadsNothingItNames) {
    const QString picture = dir.filePath(QStringLiteral("named.png"));
    QImage(40, 40, QImage::Format_RGB32).save(picture);
    content.session.student =
        QStringLiteral("=1+1 <b>Жирный</b> <img src=\"%1\"> &amp;").arg(picture);
    content.session.group = QStringLiteral("שלום-21");
    content.conclusions = QStringLiteral("<i>курсив</i> <a href=\"http://example.org\">ссылка</a>");
    write();
    const QString all = text();
    const QString flat = QString(all).replace(u'\n', u' ');
    for (const QString& typed :
         {QStringLiteral("=1+1 <b>Жирный</b> <img"), QStringLiteral("named.png\"> &amp;"),
          QStringLiteral("<i>курсив</i> <a href=\"http://example.org\">ссылка</a>")})
        EXPECT_TRUE(flat.contains(typed)) << typed.toStdString() << "\n" << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("שלום")) || all.contains(QStringLiteral("םולש")));
    const QStringList images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2 + 3) << images.join(u'\n').toStdString(); // the schematics only
}

// «Отчёт…» in the journal window opens the main window's dialog; the conclusions typed there stay
// for the session and go into the PDF that is saved and into the one that is printed.
TEST(ReportDialogTest, SavesAndPrintsTheSessionWithItsConclusions) {
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("отчёт.pdf"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    const platform::ScopedService<platform::setSaveDialogRunner> saveDialog(
        [&](const platform::SaveDialogSettings&) { return std::optional<QString>(saved); });
    const platform::ScopedService<platform::setPrintDialogRunner> printDialog(
        [&](QPrinter& printer) {
            printer.setOutputFileName(printed);
            return true;
        });
    TForm1 main(31u);
    main.setVariant(12);
    main.journal().form().studentEdit->setText(QStringLiteral("Петров Пётр"));
    main.journal().form().groupEdit->setText(QStringLiteral("РТ-22"));
    main.journal().journal().add({detector::Setup::FalseAlarm, 1.0, 25.0, {0.0, 1000, 7}});
    main.journal().form().reportButton->click();
    ReportDialog& dialog = main.report();
    EXPECT_TRUE(dialog.isVisible());
    dialog.form().conclusions->setPlainText(QStringLiteral("Теория подтверждается."));
    dialog.form().university->setText(QStringLiteral("Уральский университет"));
    dialog.hide();
    main.form().N24->trigger();
    EXPECT_EQ(dialog.form().conclusions->toPlainText(), "Теория подтверждается.");

    dialog.form().savePdfButton->click();
    dialog.form().printButton->click();
    for (const QString& path : {saved, printed}) {
        const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const QString& expected :
             {QStringLiteral("Теория подтверждается\\."), QStringLiteral("Вариант 12"),
              QStringLiteral("Петров Пётр"), QStringLiteral("РТ-22"),
              QStringLiteral("генератора сеанса: 31"), QStringLiteral("0,007"),
              QStringLiteral("УРАЛЬСКИЙ")})
            EXPECT_TRUE(text.contains(QRegularExpression(expected)))
                << path.toStdString() << expected.toStdString();
    }
}

// Each row goes to the section of the task of the session's variant that it belongs to, and a
// row of none to «Прочие измерения»: the same rows fall differently for other variants.
TEST(ReportTasks, GroupRowsByTheTaskOfTheVariant) {
    using detector::Setup;
    using Kind = session::Series::Kind;
    const std::vector<std::variant<detector::Measurement, session::Series>> made = {
        detector::Measurement{Setup::Variance, 0.6, 25.0, {36.0, 1, 0}, 0},
        detector::Measurement{Setup::Variance, 2.5, 25.0, {600.0, 1, 0}, 0},
        detector::Measurement{Setup::FalseAlarm, 1.6, 20.0, {0.0, 1000, 25}, 0},
        detector::Measurement{Setup::FalseAlarm, 4.0, 60.0, {0.0, 1000, 70}, 0},
        detector::Measurement{Setup::Detection, 1.5, 24.7, {0.0, 1000, 999}, 0},
        detector::Measurement{Setup::FalseAlarm, 2.0, 100.0, {0.0, 1000, 0}, 0},
        detector::Measurement{Setup::Detection, 2.0, 100.0, {0.0, 1000, 497}, 0},
        session::Series{Kind::FalseAlarmOverThreshold, 1, 1, 1.6, 0.0, {16.0, 56.0, 4.0}, 0},
        session::Series{Kind::Roc, 2, 1, 8.0, 0.0, {0.0, 420.0, 2.0}, 0},
        session::Series{Kind::Distribution, 3, 1, 2.0, 100.0, {}, 0},
        session::Series{Kind::DetectionAtFalseAlarm, 4, 1, 0.0, 0.0, {1.0, 8.0, 0.5}, 0, 0.05},
    };
    const struct {
        std::optional<int> variant;
        std::array<int, 11> task; // 0 for «Прочие измерения»
    } cases[] = {
        {12, {1, 0, 2, 4, 3, 4, 4, 2, 4, 0, 3}},
        {7, {1, 1, 0, 2, 0, 4, 4, 0, 4, 0, 0}},
        {std::nullopt, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        session::Session session;
        session.variant = c.variant;
        for (std::size_t i = 0; i < made.size(); ++i)
            session.entries.push_back({static_cast<int>(i + 1), "10:00:00", made[i]});
        const TaskGroups groups = taskGroups(session);
        for (std::size_t group = 0; group < groups.size(); ++group)
            for (const session::Entry* entry : groups[group])
                EXPECT_EQ(c.task[static_cast<std::size_t>(entry->number - 1)],
                          static_cast<int>(group))
                    << "variant " << c.variant.value_or(0) << ", row " << entry->number;
    }
}

// The title page's fields stay for the next session; a department's preset in the system's
// settings fills what the student has not changed, and a field left as preset keeps following it.
TEST(ReportTitleSettings, KeepTheStudentsFieldsOverTheDepartmentsPreset) {
    QSettings preset(QSettings::NativeFormat, QSettings::SystemScope,
                     QStringLiteral("detector-lab"), QStringLiteral("detector-lab"));
    preset.setValue(QStringLiteral("report/university"), QStringLiteral("Уральский университет"));
    preset.setValue(QStringLiteral("report/city"), QStringLiteral("Екатеринбург"));
    preset.sync();
    ReportTitle title = loadReportTitle();
    EXPECT_EQ(title.university, QStringLiteral("Уральский университет"));
    EXPECT_EQ(title.city, QStringLiteral("Екатеринбург"));

    title.teacher = QStringLiteral("доц. Сидоров С. С.");
    saveReportTitle(title);
    preset.setValue(QStringLiteral("report/university"), QStringLiteral("Уральский федеральный"));
    preset.sync();
    const ReportTitle again = loadReportTitle();
    EXPECT_EQ(again.teacher, QStringLiteral("доц. Сидоров С. С."));
    EXPECT_EQ(again.university, QStringLiteral("Уральский федеральный"));
    preset.clear();
    saveReportTitle({});
}

} // namespace

// However the text before it falls, no heading is printed at a page's foot apart from its table,
// and no figure apart from its caption; the last page still holds the end of the text.
TEST(ReportPages, KeepHeadingsAndFiguresWithWhatFollows) {
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (int filler = 40; filler < 70; filler += 3) {
        SCOPED_TRACE(filler);
        QString html;
        for (int i = 0; i < filler; ++i)
            html += QStringLiteral("<p>Строка %1</p>").arg(i);
        html += QStringLiteral("<h2>Задание</h2><table border=\"1\"><tr><td>1</td></tr></table>");
        for (int i = 0; i < filler / 2; ++i)
            html += QStringLiteral("<p>Строка %1</p>").arg(i);
        html += QStringLiteral("<p><img src=\"figure\"></p><p>Рисунок 1 — подпись</p>"
                               "<p>Конец</p>");
        QTextDocument document;
        document.addResource(QTextDocument::ImageResource, QUrl("figure"), picture);
        document.setHtml(html);
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        printPages(document, writer);

        const auto pageOf = [&](const QTextBlock& block) {
            return static_cast<int>(document.documentLayout()->blockBoundingRect(block).top() /
                                    document.pageSize().height());
        };
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const bool heading = block.text() == "Задание";
            const bool figure = block.text() == QString(QChar::ObjectReplacementCharacter);
            if (heading || figure) {
                EXPECT_EQ(pageOf(block), pageOf(block.next())) << block.text().toStdString();
            }
        }
        EXPECT_EQ(pageOf(document.lastBlock()), document.pageCount() - 1);
    }
}
