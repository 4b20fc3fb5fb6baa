#include "journal_window/journal_model.h"
#include "main_window/Unit1.h"
#include "platform/print_dialog.h"
#include "platform/save_dialog.h"
#include "platform/seam.h"
#include "report/report_document.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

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
        for (int i = 0; i < 30; ++i) {
            const double gain = 0.5 * (1 + i % 4);
            journal.add({detector::Setup::Variance, gain, 0.0, {gain * gain * 100.0 + i, 1, 0}});
        }
        journal.add({detector::Setup::FalseAlarm, 1.0, 20.0, {0.0, 1000, 25}});
        journal.add({detector::Setup::FalseAlarm, 1.0, 30.0, {0.0, 1000, 1}});
        journal.add({detector::Setup::Detection, 10.0, 20.0, {0.0, 1000, 790}});
        journal.add(session::Series{session::Series::Kind::FalseAlarmOverThreshold,
                                    4243u,
                                    10,
                                    1.0,
                                    0.0,
                                    {0.0, 40.0, 10.0},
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
                             "--threshold 0:40:10 false-alarm")}});
        content.session = {QStringLiteral("Иванова Мария"), QStringLiteral("РТ-21"), 7, 4242u};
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

    QTemporaryDir dir;
    JournalModel journal{[] { return QTime(10, 15, 0); }};
    ReportContent content;
    QString path;
};

TEST_F(ReportTest, HoldsTheSessionAsText) {
    write();
    const QString all = text();
    for (const QString& expected :
         {QStringLiteral("Исследование обнаружителя сигналов"), QStringLiteral("Иванова Мария"),
          QStringLiteral("РТ-21"), QStringLiteral("12.12.2026"),
          QStringLiteral("detector-lab " DETECTOR_LAB_VERSION), QStringLiteral("4242"),
          QStringLiteral("Мои измерения"),
          QStringLiteral("Вероятность ложной тревоги в зависимости от порога. K = 1"),
          QStringLiteral("Pлт = ½·erfc"), content.conclusions,
          QStringLiteral("detector-measure --seed 4242"), QStringLiteral("Итог серии 1207"),
          QStringLiteral("Характеристики: Pлт от H, K = 1"),
          QStringLiteral("Повтор: detector-measure series --seed 4243 --runs 10"),
          // The figures are drawn as lines and text: their words are the page's text.
          QStringLiteral("Метка рисунка"), QStringLiteral("Коэффициент K")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
    // Every bench row's readings as the journal shows them.
    for (int row = 0; row + 1 < journal.rowCount(); ++row)
        for (const int column : {JournalModel::Recorder, JournalModel::Counter,
                                 JournalModel::Estimate, JournalModel::Agreement}) {
            const QString shown = journal.data(journal.index(row, column)).toString();
            EXPECT_TRUE(all.contains(shown)) << row << " " << shown.toStdString();
        }

    // Not one picture of pixels in the whole report.
    const QStringList images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                   .split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2) << images.join(u'\n').toStdString(); // the list's two header lines

    const QString info = poppler(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    const QString fonts = poppler(QStringLiteral("pdffonts"), {path});
    const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
}

// The manual's section «Отчёт» tells the student what the report holds: each part that the report
// makes is named there, by the heading the report gives it.
TEST_F(ReportTest, TheManualNamesEveryPartOfTheReport) {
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
         {QStringLiteral("Исследование обнаружителя сигналов"), QStringLiteral("Журнал измерений"),
          QStringLiteral("Мои измерения"), QStringLiteral("Расчёты окна анализа"),
          QStringLiteral("Формулы теории"), QStringLiteral("Выводы")}) {
        EXPECT_TRUE(report.contains(part)) << part.toStdString();
        EXPECT_TRUE(section.contains(QStringLiteral("«") + part + QStringLiteral("»")))
            << part.toStdString();
    }
}

// The journal's header comes again on the page that its rows run onto; empty conclusions leave
// ruled space.
TEST_F(ReportTest, RepeatsTheJournalHeaderAndRulesEmptyConclusions) {
    content.conclusions.clear();
    write();
    const QStringList pages = text().split(u'\f');
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Согласие")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Согласие"))) << pages[1].toStdString();
    EXPECT_TRUE(text().contains(QStringLiteral("Выводы")));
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
    EXPECT_EQ(images.size(), 2) << images.join(u'\n').toStdString(); // the header lines only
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
    dialog.hide();
    main.form().N24->trigger();
    EXPECT_EQ(dialog.form().conclusions->toPlainText(), "Теория подтверждается.");

    dialog.form().savePdfButton->click();
    dialog.form().printButton->click();
    for (const QString& path : {saved, printed}) {
        const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const QString& expected :
             {QStringLiteral("Теория подтверждается\\."), QStringLiteral("Вариант:\\s+12"),
              QStringLiteral("Петров Пётр"), QStringLiteral("РТ-22"),
              QStringLiteral("генератора:\\s+31"), QStringLiteral("0,007")})
            EXPECT_TRUE(text.contains(QRegularExpression(expected)))
                << path.toStdString() << expected.toStdString();
    }
}

} // namespace
