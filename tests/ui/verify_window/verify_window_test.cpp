// The window «Проверка журнала»: journal files and a folder opened through the dialogs' seams,
// checked off the window's thread; the students' table, the selected file's rows and their filter,
// the summaries and warnings, files added later, the copied rows and the saved table.
#include "journal_check/grade_sheet.h"
#include "main_window/Unit1.h"
#include "platform/message_box.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "platform/seam.h"
#include "qt_printers.h"
#include "verify_window/verify_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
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

QStringList cellsOf(const QTableWidget& table, int row) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column)
        cells << table.item(row, column)->text();
    return cells;
}

// A line of the students' table without its digest, which the tool's own tests pin.
QStringList studentLine(VerifyWindow& window, int row) {
    QStringList cells = cellsOf(*window.form().studentTable, row);
    cells.removeAt(6);
    return cells;
}

QStringList rowLine(VerifyWindow& window, int row) {
    return cellsOf(*window.form().verdictTable, row);
}

void check(VerifyWindow& window, const QStringList& paths) {
    QSignalSpy finished(&window.worker(), &VerifyWorker::finished);
    window.checkFiles(paths);
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(finished.first().first().toBool());
}

// Ivanov's two rows: a variance reading and a false-alarm count that match their replay.
QByteArray ivanovRows(const char* student) {
    return kHeader +
           benchRow("1", "Измерение дисперсии", "2,5", "40", "617,87", "1", "0", "0", student) +
           benchRow("2", "Вероятность ложной тревоги", "1,5", "30", "0", "1000", "28", "2402400",
                    student);
}

TEST(VerifyWindow, OpensAfterTheAnalysisItemsAndShowsAStudentsLineForEachFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ivanov = writeFile(dir, "ivanov.csv", ivanovRows("Иванов"));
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
        [&](const platform::OpenDialogSettings& settings) {
            EXPECT_FALSE(settings.folder);
            EXPECT_TRUE(settings.nameFilter.contains("*.xlsx"));
            return QStringList{petrov, ivanov};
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
    EXPECT_TRUE(window.form().openButton->isEnabled());
    EXPECT_FALSE(window.form().stopButton->isEnabled());
    EXPECT_EQ(window.form().progressBar->value(), window.form().progressBar->maximum());

    // The students' table, in the order of the files' names; each line in its verdict's colour.
    QTableWidget& students = *window.form().studentTable;
    ASSERT_EQ(students.rowCount(), 2);
    EXPECT_EQ(studentLine(window, 0),
              QStringList({"ivanov.csv", "Иванов", "ФР-21", "7", "1: 1/25, 2: нет, 3: нет, 4: нет",
                           "0", "подлинный"}));
    EXPECT_EQ(studentLine(window, 1),
              QStringList({"petrov.csv", "Петров", "ФР-21", "7", "1: нет, 2: нет, 3: нет, 4: нет", "0",
                           "изменена строка № 1 (счётчик); удалены строки перед № 1; не "
                           "проверяется: строка № 2 (нет начального значения)"}));
    EXPECT_EQ(students.item(0, 7)->foreground().color(), QColor(0x1B, 0x7F, 0x3B));
    EXPECT_EQ(students.item(1, 0)->foreground().color(), QColor(0xC0, 0x1C, 0x28));
    // The long digest is the last column on screen.
    EXPECT_EQ(students.horizontalHeader()->visualIndex(6), 7);

    // The first file checked is selected: petrov.csv, with its rows below.
    EXPECT_EQ(window.form().rowsTitle->text(), "Строки журнала petrov.csv: показано 2 из 2");
    ASSERT_EQ(window.form().verdictTable->rowCount(), 2);
    EXPECT_EQ(rowLine(window, 0), QStringList({"1", "2", "не совпадает",
                                               "счётчик: в журнале 252, при повторе 251"}));
    EXPECT_EQ(rowLine(window, 1),
              QStringList({"2", "3", "не проверяется", "нет начального значения"}));
    EXPECT_EQ(window.form().verdictTable->item(0, 2)->foreground().color(),
              QColor(0xC0, 0x1C, 0x28));
    EXPECT_EQ(window.form().verdictTable->item(1, 2)->foreground().color(),
              QColor(0x70, 0x70, 0x70));

    // Ivanov's rows: row 2 measures at a K and H of none of variant 7's tasks, a warning beside
    // its verdict; with «только расхождения» none is left.
    students.selectRow(0);
    ASSERT_EQ(window.form().verdictTable->rowCount(), 2);
    EXPECT_EQ(rowLine(window, 0), QStringList({"1", "2", "совпадает", ""}));
    EXPECT_EQ(rowLine(window, 1), QStringList({"2", "3", "совпадает",
                                               "внимание: K и H не из заданий варианта 7"}));
    window.form().copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "№\tСтрока файла\tРезультат\tПодробности\n"
              "1\t2\tсовпадает\t\n"
              "2\t3\tсовпадает\tвнимание: K и H не из заданий варианта 7\n");
    window.form().onlyMismatches->setChecked(true);
    EXPECT_EQ(window.form().verdictTable->rowCount(), 0);
    EXPECT_EQ(window.form().rowsTitle->text(), "Строки журнала ivanov.csv: показано 0 из 2");
    students.selectRow(1);
    EXPECT_EQ(window.form().verdictTable->rowCount(), 2);

    EXPECT_EQ(window.form().summaryText->toPlainText(),
              "petrov.csv: студент Петров, группа ФР-21, вариант 7; строк 2, проверено 1, "
              "совпадают 0, не совпадают 1, не проверяются 1\n"
              "ivanov.csv: студент Иванов, группа ФР-21, вариант 7; строк 2, проверено 2, "
              "совпадают 2, не совпадают 0, не проверяются 0\n"
              "Внимание: начальное значение 42 в файлах разных студентов: petrov.csv (Петров), "
              "ivanov.csv (Иванов)");

    // A later «Открыть…» adds to the list: a copy of Ivanov's rows under another name names both
    // students once, and a file listed already is checked again in its own line.
    const QString sidorov = writeFile(dir, "sidorov.csv", ivanovRows("Сидоров"));
    platform::ScopedService<platform::setOpenDialogRunner> again(
        [&](const platform::OpenDialogSettings&) { return QStringList{sidorov, ivanov}; });
    QSignalSpy second(&window.worker(), &VerifyWorker::finished);
    window.form().openButton->click();
    ASSERT_TRUE(second.wait(60000));
    ASSERT_EQ(students.rowCount(), 3);
    EXPECT_EQ(studentLine(window, 0).last(), "копия журнала Сидоров (2 из 2 строк)");
    EXPECT_EQ(studentLine(window, 1).first(), "petrov.csv");
    EXPECT_EQ(studentLine(window, 2).last(), "копия журнала Иванов (2 из 2 строк)");
    EXPECT_EQ(window.form().summaryText->toPlainText().count("Кто у кого списал"), 1);
}

// A file that cannot be read, is no regular file (a pipe would keep the check waiting, /dev/zero
// would fill its memory) or asks for more work than a check may take has its line in the students'
// table and is named below it with why, and the others are checked.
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
    check(window, {empty, dir.filePath("missing.csv"), dir.filePath("pipe.csv"),
                   dir.filePath("zero.csv"), big, good});
    ASSERT_EQ(window.form().studentTable->rowCount(), 6);
    EXPECT_EQ(studentLine(window, 1),
              QStringList({"empty.csv", "", "", "", "—", "0", "не проверяется: файл пуст"}));
    EXPECT_EQ(window.form().studentTable->item(1, 0)->foreground().color(),
              QColor(0x70, 0x70, 0x70));
    EXPECT_EQ(studentLine(window, 2).first(), "good.csv");
    EXPECT_TRUE(window.form().summaryText->toPlainText().startsWith(
        "empty.csv: не прочитан — файл пуст\nmissing.csv: не прочитан — нет такого файла\n"
        "pipe.csv: не прочитан — это канал (FIFO), а не файл\n"
        "zero.csv: не прочитан — это устройство, а не файл\n"
        "big.csv: не прочитан — проверка займёт около 90035 измерений по 1000 опытов (около 5 мин "
        "на одном ядре), больше допустимых 20000\n"
        "good.csv: студент Иванов"))
        << window.form().summaryText->toPlainText().toStdString();
    EXPECT_EQ(window.form().statusLabel->text(),
              "Проверка окончена: файлов прочитано 1, не прочитано 5, строк проверено 1; в списке "
              "файлов 6");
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
    check(window, {path});
    EXPECT_EQ(studentLine(window, 0).mid(0, 2),
              QStringList({"esc\\x1b[31m.csv", "\\x1b[2JИванов / =HYPERLINK(1)"}));
    EXPECT_EQ(window.form().rowsTitle->text(),
              "Строки журнала esc\\x1b[31m.csv: показано 2 из 2");
    ASSERT_EQ(window.form().verdictTable->rowCount(), 2);
    EXPECT_EQ(rowLine(window, 0),
              QStringList({"1", "2", "совпадает",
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
    EXPECT_EQ(window.form().studentTable->rowCount(), 0);
    EXPECT_TRUE(window.form().openButton->isEnabled());
}

// «Открыть папку…» checks the folder's journal files in the order of their names and nothing
// else it holds; «Сохранить таблицу…» writes the students' table as the tool's --sheet does.
TEST(VerifyWindow, ChecksAFolderAndSavesTheStudentsTable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("journals");
    QDir(dir.path()).mkdir("empty");
    const QString folder = dir.filePath("journals");
    writeFile(dir, "journals/b.CSV", ivanovRows("Сидоров"));
    writeFile(dir, "journals/a.csv", ivanovRows("Иванов"));
    writeFile(dir, "journals/notes.txt", "не журнал");
    VerifyWindow window;
    platform::MessageRecorder messages;
    QString asked = dir.filePath("empty");
    platform::ScopedService<platform::setOpenDialogRunner> dialog(
        [&](const platform::OpenDialogSettings& settings) {
            EXPECT_TRUE(settings.folder);
            return QStringList{asked};
        });
    window.form().openFolderButton->click();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts().front(),
              "В папке " + asked + " нет файлов журнала .csv, .xlsx и .ods.");
    EXPECT_FALSE(window.worker().running());

    asked = folder;
    QSignalSpy finished(&window.worker(), &VerifyWorker::finished);
    window.form().openFolderButton->click();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(window.grades().size(), 2u);
    EXPECT_EQ(window.grades()[0].file, "a.csv");
    EXPECT_EQ(window.grades()[1].file, "b.CSV");

    const QString sheet = dir.filePath("Проверка.csv");
    platform::ScopedService<platform::setSaveDialogRunner> save(
        [&](const platform::SaveDialogSettings& settings) {
            EXPECT_EQ(settings.proposedName, "Проверка журналов.csv");
            EXPECT_TRUE(settings.nameFilter.contains("*.xlsx"));
            return std::optional<QString>(sheet);
        });
    window.form().saveSheetButton->click();
    QFile saved(sheet);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), journal::gradeSheetCsv(window.grades()));
    EXPECT_EQ(messages.texts().size(), 1u);
}

} // namespace
