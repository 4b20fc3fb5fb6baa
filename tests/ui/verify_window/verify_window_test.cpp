// The window «Проверка журнала»: two journal files opened through the dialog's seam, checked off
// the window's thread, and the verdict table, the summaries, the warnings and the copied table.
#include "main_window/Unit1.h"
#include "platform/open_dialog.h"
#include "platform/seam.h"
#include "verify_window/verify_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The journal's header and rows in its own format; the readings are those of
// `detector-measure --seed 42 variance@2.5@40 false-alarm@1.5@30 detection@3@120`.
const char* const kHeader =
    "\xEF\xBB\xBF№;Время;Установка;K;H, мВ;Регистратор, мВ²;Количество опытов;Счётчик;Оценка P;"
    "P от (95 %);P до (95 %);P по теории;Теория, мВ²;От (95 %), мВ²;До (95 %), мВ²;Согласие;"
    "Начальное значение;Положение генератора;Итог серии;Команда "
    "проверки;Студент;Группа;Вариант\r\n";

// The command the journal writes for a bench row: its setup's key, K and H after the position.
QByteArray benchCommand(const char* setup, const char* k, const char* h, const char* position) {
    const QByteArray title(setup);
    const QByteArray key = title == "Измерение дисперсии"          ? "variance"
                           : title == "Вероятность ложной тревоги" ? "false-alarm"
                                                                   : "detection";
    return QByteArray("detector-measure --seed 42 --position ") + position + " " + key + "@" +
           QByteArray(k).replace(',', '.') + "@" + h;
}

QByteArray benchRow(const char* number, const char* setup, const char* k, const char* h,
                    const char* recorder, const char* trials, const char* counter,
                    const char* position, const char* student) {
    return QByteArray(number) + ";10:00:00;" + setup + ";" + k + ";" + h + ";" + recorder + ";" +
           trials + ";" + counter + ";;;;;;;;;42;" + position + ";;" +
           benchCommand(setup, k, h, position) + ";" + student + ";ФР-21;7\r\n";
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QStringList tableRow(const VerifyWindow& window, int row) {
    QStringList cells;
    auto& table = *const_cast<VerifyWindow&>(window).form().verdictTable;
    for (int column = 0; column < table.columnCount(); ++column)
        cells << table.item(row, column)->text();
    return cells;
}

TEST(VerifyWindow, OpensAfterTheAnalysisItemsAndShowsTwoFilesVerdicts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ivanov = writeFile(
        dir, "ivanov.csv",
        kHeader +
            benchRow("1", "Измерение дисперсии", "2,5", "40", "617,87", "1", "0", "0", "Иванов") +
            benchRow("2", "Вероятность ложной тревоги", "1,5", "30", "0", "1000", "28", "2402400",
                     "Иванов"));
    // Another student's file with the same seed, one reading changed and one row without seed.
    const QString petrov = writeFile(
        dir, "petrov.csv",
        kHeader +
            benchRow("1", "Вероятность правильного обнаружения", "3", "120", "0", "1000", "252",
                     "4802400", "Петров") +
            QByteArray("2;10:00:00;Измерение дисперсии;2,5;40;617,87;1;0;;;;;;;;;;0;;;Петров;"
                       "ФР-21;7\r\n"));

    TForm1 main(0u);
    EXPECT_EQ(main.form().N20->actions().at(2), main.form().N23);
    EXPECT_EQ(main.form().N23->text(), "&Проверка журнала…");

    platform::ScopedService<platform::setOpenDialogRunner> dialog(
        [&](const platform::OpenDialogSettings&) {
            return QStringList{ivanov, petrov};
        });
    main.form().N23->trigger();
    VerifyWindow& window = main.verifyWindow();
    EXPECT_TRUE(window.isVisible());
    QSignalSpy finished(&window.worker(), &VerifyWorker::finished);
    window.form().openButton->click();
    EXPECT_FALSE(window.form().openButton->isEnabled());
    EXPECT_TRUE(window.form().stopButton->isEnabled());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.first().first().toBool());

    ASSERT_EQ(window.form().verdictTable->rowCount(), 4);
    EXPECT_EQ(tableRow(window, 0), QStringList({"ivanov.csv", "1", "2", "совпадает", ""}));
    // Row 2 measures at a K and H of none of variant 7's tasks: a warning beside its verdict.
    EXPECT_EQ(tableRow(window, 1), QStringList({"ivanov.csv", "2", "3", "совпадает",
                                                "внимание: K и H не из заданий варианта 7"}));
    EXPECT_EQ(tableRow(window, 2), QStringList({"petrov.csv", "1", "2", "не совпадает",
                                                "счётчик: в журнале 252, при повторе 251"}));
    EXPECT_EQ(tableRow(window, 3),
              QStringList({"petrov.csv", "2", "3", "не проверяется", "нет начального значения"}));
    const auto colour = [&](int row) {
        return window.form().verdictTable->item(row, 3)->foreground().color();
    };
    EXPECT_EQ(colour(0), QColor(0x1B, 0x7F, 0x3B));
    EXPECT_EQ(colour(2), QColor(0xC0, 0x1C, 0x28));
    EXPECT_EQ(colour(3), QColor(0x70, 0x70, 0x70));

    EXPECT_EQ(window.form().summaryText->toPlainText(),
              "ivanov.csv: студент Иванов, группа ФР-21, вариант 7; строк 2, проверено 2, "
              "совпадают 2, не совпадают 0, не проверяются 0\n"
              "petrov.csv: студент Петров, группа ФР-21, вариант 7; строк 2, проверено 1, "
              "совпадают 0, не совпадают 1, не проверяются 1\n"
              "Внимание: начальное значение 42 в файлах разных студентов: ivanov.csv (Иванов), "
              "petrov.csv (Петров)");
    EXPECT_EQ(window.form().progressBar->value(), window.form().progressBar->maximum());
    EXPECT_TRUE(window.form().openButton->isEnabled());
    EXPECT_FALSE(window.form().stopButton->isEnabled());

    window.form().copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Файл\t№\tСтрока файла\tРезультат\tПодробности\n"
              "ivanov.csv\t1\t2\tсовпадает\t\n"
              "ivanov.csv\t2\t3\tсовпадает\tвнимание: K и H не из заданий варианта 7\n"
              "petrov.csv\t1\t2\tне совпадает\tсчётчик: в журнале 252, при повторе 251\n"
              "petrov.csv\t2\t3\tне проверяется\tнет начального значения\n");
}

// A file that cannot be read, is no regular file (a pipe would keep the check waiting, /dev/zero
// would fill its memory) or asks for more work than a check may take is named below the table,
// and the others are checked.
TEST(VerifyWindow, NamesAFileItCannotReadAndChecksTheOthers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = writeFile(dir, "empty.csv", "");
    const QString good = writeFile(dir, "good.csv",
                                   kHeader + benchRow("1", "Измерение дисперсии", "2,5", "40",
                                                      "617,87", "1", "0", "0", "Иванов"));
    const QString big = writeFile(
        dir, "big.csv",
        QByteArray(kHeader) +
            "1;10:10:00;Серия: Pпо(K);;25;;;;;;;;;;;;7;;0;detector-measure series --seed 7 "
            "--runs 9 --gain 0:1000:0.1 --threshold 25 detection;Иванов;ФР-21;7\r\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.csv")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.csv")));
    VerifyWindow window;
    QSignalSpy finished(&window.worker(), &VerifyWorker::finished);
    window.checkFiles({empty, dir.filePath("missing.csv"), dir.filePath("pipe.csv"),
                       dir.filePath("zero.csv"), big, good});
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(window.form().verdictTable->rowCount(), 1);
    EXPECT_TRUE(window.form().summaryText->toPlainText().startsWith(
        "empty.csv: не прочитан — файл пуст\nmissing.csv: не прочитан — нет такого файла\n"
        "pipe.csv: не прочитан — это канал (FIFO), а не файл\n"
        "zero.csv: не прочитан — это устройство, а не файл\n"
        "big.csv: не прочитан — проверка займёт около 90035 измерений по 1000 опытов (около 5 мин "
        "на одном ядре), больше допустимых 20000\n"
        "good.csv: студент Иванов"))
        << window.form().summaryText->toPlainText().toStdString();
    EXPECT_TRUE(window.form().statusLabel->text().endsWith("файлов не прочитано 5"));
}

// What a file brings reaches the window only as text: control characters in its name and cells
// are shown escaped, as the tool shows them. A cell that would run as a formula is named below the
// table, and a reading written to fewer digits than the program writes matches with a warning.
TEST(VerifyWindow, ShowsAFilesTextEscapedAndItsWarnings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, QString::fromUtf8("esc\x1b[31m.csv"),
                                   kHeader +
                                       benchRow("1", "Измерение дисперсии", "2,5", "40", "617,9",
                                                "1", "0", "0", "\x1b[2JИванов") +
                                       benchRow("2", "Вероятность ложной тревоги", "1,5", "30", "0",
                                                "1000", "28", "2402400", "=HYPERLINK(1)"));
    VerifyWindow window;
    QSignalSpy finished(&window.worker(), &VerifyWorker::finished);
    window.checkFiles({path});
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(window.form().verdictTable->rowCount(), 2);
    EXPECT_EQ(tableRow(window, 0),
              QStringList({"esc\\x1b[31m.csv", "1", "2", "совпадает",
                           "внимание: записано с меньшей точностью, чем пишет программа "
                           "(регистратор 617,9 вместо 617,87), совпадение доказывает меньше"}));
    EXPECT_EQ(window.form().summaryText->toPlainText(),
              "esc\\x1b[31m.csv: студент \\x1b[2JИванов / =HYPERLINK(1), группа ФР-21, вариант "
              "7; строк 2, проверено 2, совпадают 2, не совпадают 0, не проверяются 0\n"
              "Внимание: в файле esc\\x1b[31m.csv ячейки, которые электронная таблица выполнит "
              "как формулы: строка 3, «Студент»");
}

TEST(VerifyWindow, StopEndsTheCheckAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray many = kHeader;
    for (int i = 0; i < 200; ++i)
        many +=
            benchRow("1", "Измерение дисперсии", "2,5", "40", "617,87", "1", "0", "0", "Иванов");
    VerifyWindow window;
    QSignalSpy finished(&window.worker(), &VerifyWorker::finished);
    window.checkFiles({writeFile(dir, "many.csv", many)});
    window.form().stopButton->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(window.form().statusLabel->text().startsWith("Проверка остановлена"));
    EXPECT_LT(window.form().verdictTable->rowCount(), 200);
    EXPECT_TRUE(window.form().openButton->isEnabled());
}

} // namespace
