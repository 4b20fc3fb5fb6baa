// detector-measure verify on handed-in files that try to fool or stall it: each is read as a
// spreadsheet reads it, shown harmlessly, refused when it is no regular file or asks for too much
// work, and the exit status says what the check found.
#include "tool_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The journal's header row: a UTF-8 byte-order mark, then 23 cells separated by ';' and ended by
// "\r\n". This matches the rows built by Row::line, so a file built here has the layout of a
// journal the program wrote.
const std::string kHeader =
    "\xEF\xBB\xBF№;Время;Установка;K;H, мВ;Регистратор, мВ²;Количество опытов;Счётчик;Оценка P;"
    "P от (95 %);P до (95 %);P по теории;Теория, мВ²;От (95 %), мВ²;До (95 %), мВ²;Согласие;"
    "Начальное значение;Положение генератора;Итог серии;Команда проверки;Студент;Группа;Вариант"
    "\r\n";

// A cell as the journal writes it: quoted, its quotes doubled, when it holds ';' or '"'.
std::string field(const std::string& text) {
    // A cell with neither ';' nor '"' goes out bare. For example, field("a;b") gives "\"a;b\"",
    // and field("a\"b") gives "\"a\"\"b\"".
    if (text.find_first_of(";\"") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// One row of a session of seed 42 by its cells: the readings are those of `detector-measure
// --seed 42 variance@2.5@40 false-alarm@1.5@30 detection@3@120 variance@3.3@25 detection@1@60`,
// and the series total that of its command's table.
struct Row {
    // The cells that vary, in column order. The time and the eight empty result cells between the
    // counter and the seed are fixed in line().
    std::string number, setup, k, h, recorder, trials, counter, seed, position, total, command;
    // The student, group and variant are the same for every row unless a test edits them.
    std::string student = "Иванов Иван", group = "ФР-21", variant = "7";

    // Nine ';' after the counter leave eight empty cells before the seed, so each row has as many
    // cells as kHeader. Only the command, student, group and variant pass through field(), so a
    // ';' or '"' put into any other member reaches the file unquoted.
    std::string line() const {
        return number + ";10:00:00;" + setup + ";" + k + ";" + h + ";" + recorder + ";" + trials +
               ";" + counter + ";;;;;;;;;" + seed + ";" + position + ";" + total + ";" +
               field(command) + ";" + field(student) + ";" + field(group) + ";" + field(variant) +
               "\r\n";
    }
};

// The five bench rows come first, numbered 1 to 5, and the series row comes last as № 6. Tests
// index them 0 to 5 in that order.
std::vector<Row> session() {
    const auto bench = [](std::string number, std::string setup, std::string k, std::string h,
                          std::string recorder, std::string trials, std::string counter,
                          std::string position, std::string key) {
        return Row{number,
                   setup,
                   k,
                   h,
                   recorder,
                   trials,
                   counter,
                   "42",
                   position,
                   "",
                   "detector-measure --seed 42 --position " + position + " " + key};
    };
    // The series row has seed 7, no position and a total of 50. Its H, recorder, trials and
    // counter cells stay empty, and its command holds no ';' or '"', so it is written bare.
    return {
        bench("1", "Измерение дисперсии", "2,5", "40", "617,87", "1", "0", "0", "variance@2.5@40"),
        bench("2", "Вероятность ложной тревоги", "1,5", "30", "0", "1000", "28", "2402400",
              "false-alarm@1.5@30"),
        bench("3", "Вероятность правильного обнаружения", "3", "120", "0", "1000", "251", "4802400",
              "detection@3@120"),
        bench("4", "Измерение дисперсии", "3,3", "25", "1117,70", "1", "0", "7202400",
              "variance@3.3@25"),
        bench("5", "Вероятность правильного обнаружения", "1", "60", "0", "1000", "1000", "9604800",
              "detection@1@60"),
        Row{"6", "Серия: Pлт(H)", "1", "", "", "", "", "7", "", "50",
            "detector-measure series --seed 7 --runs 2 --gain 1 --threshold 20:30:5 "
            "false-alarm"},
    };
}

// The header followed by each row in order. An empty vector gives the header alone.
std::string journal(const std::vector<Row>& rows, const std::string& header = kHeader) {
    std::string text = header;
    for (const Row& row : rows)
        text += row.line();
    return text;
}

// Each call edits a fresh copy of session(), so one case's edits never reach another case.
std::string editedJournal(const std::function<void(std::vector<Row>&)>& edit) {
    std::vector<Row> rows = session();
    edit(rows);
    return journal(rows);
}

// A folder of its own for a test's files, the tool run inside it, removed with what it holds.
class VerifyFiles : public testing::Test {
public:
    // mkdtemp fills in the XXXXXX of the string in place; only when it succeeds does the folder
    // become m_folder.
    VerifyFiles() {
        std::string pattern = testing::TempDir() + "verify-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    // Removes the folder with everything the test left in it: files, the pipe, links and
    // subfolders.
    ~VerifyFiles() override { std::filesystem::remove_all(m_folder); }

    // Binary mode writes "\r\n" and zero bytes exactly as given. The temporary stream is closed at
    // the end of the statement, before the tool can read the file.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_folder + "/" + name, std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // The arguments are taken by value, so inserting "verify" in front leaves the caller's vector
    // alone. The tool runs inside the folder, so relative names such as "hostile.csv" and
    // "hand-in" resolve there, and the paths it prints stay relative.
    Result verify(std::vector<std::string> args) const {
        args.insert(args.begin(), "verify");
        return runTool(args, {.folder = m_folder});
    }

private:
    std::string m_folder;
};

// What verify says of one file, a part of its output at a time.
struct HostileFile {
    // Shown by SCOPED_TRACE when a check of this case fails.
    const char* name;
    std::function<void(const VerifyFiles&)> make; // makes "hostile.csv"
    std::vector<std::string> options;
    // The expected exit status. In these cases it is 0 when every row matches, 1 when a row does
    // not match or there is nothing to check, and 2 when the file is refused.
    int status;
    std::vector<std::string> out; // parts of standard output, each somewhere in it
    std::string err;              // standard error, whole
};

// The cases run in turn in one folder on the same file name, so each one must clear what the one
// before it left.
TEST_F(VerifyFiles, HostileFilesAreReadAsASpreadsheetReadsThemOrRefused) {
    // The bytes are captured by value, so the returned maker still holds them when the loop calls
    // it later.
    const auto file = [](std::string bytes) {
        return [bytes](const VerifyFiles& files) { files.write("hostile.csv", bytes); };
    };
    // Each refusal goes to standard error as this prefix followed by the reason; standard output
    // then has none of the expected parts.
    const std::string refused = "detector-measure verify: hostile.csv: ";
    const HostileFile cases[] = {
        {"the session as the journal wrote it",
         file(journal(session())),
         {},
         0,
         {"совпадают 6, не совпадают 0"},
         ""},
        // A quote inside an unquoted cell opened a field that swallowed the edited row 4.
        {"a quote inside a cell and the next row edited",
         file([] {
             // Typed into the spreadsheet's own cell, the quote stays unquoted in its file.
             std::string text = editedJournal([](std::vector<Row>& rows) {
                 // Row № 3 gets a group with no ';' or '"', so field() writes it bare. Row № 4
                 // gets a recorder reading that differs from the replayed 1117,70.
                 rows[2].group = "ФР-21 ok";
                 rows[3].recorder = "700,00";
             });
             // Only row № 3 holds "ФР-21 ok", so find lands in its group cell. The appended quote
             // stays unquoted in the middle of the line, and row № 4 must still be read as a row
             // of its own and found not to match.
             const std::string typed = "ФР-21 ok";
             return text.replace(text.find(typed), typed.size(), typed + "\"");
         }()),
         {},
         1,
         {"  № 4 (строка 5): не совпадает — регистратор: в журнале 700,00, при повторе 1117,70;",
          "строк 6, проверено 6, совпадают 5, не совпадают 1"},
         ""},
        {"an escape sequence in the student's name",
         file(editedJournal([](std::vector<Row>& rows) {
             // Control sequences in every row's student cell. The expected output shows them as
             // \x1b text, and the check after the loop requires that no ESC byte reaches standard
             // output.
             for (Row& row : rows)
                 row.student = "\x1b[2J\x1b[1;1Hне совпадают 0\x1b[?7l";
         })),
         {},
         0,
         {"студент \\x1b[2J\\x1b[1;1Hне совпадают 0\\x1b[?7l, группа"},
         ""},
        {"the same in JSON",
         file(editedJournal([](std::vector<Row>& rows) {
             for (Row& row : rows)
                 row.student = "\x1b[2J\xc2\x9b";
         })),
         {"--json"},
         0,
         {"\"student\":\"\\u001b[2J\\u009b\""},
         ""},
        {"a pipe",
         [](const VerifyFiles& files) {
             // An ASSERT inside the lambda ends only the lambda; the failure is still recorded for
             // the test.
             ASSERT_EQ(::mkfifo(files.path("hostile.csv").c_str(), 0600), 0);
         },
         {},
         2,
         {},
         refused + "это канал (FIFO), а не файл\n"},
        {"a link to /dev/zero",
         [](const VerifyFiles& files) {
             // Through the link the file looks like a readable file with no end, and it must be
             // refused as a device.
             ASSERT_EQ(::symlink("/dev/zero", files.path("hostile.csv").c_str()), 0);
         },
         {},
         2,
         {},
         refused + "это устройство, а не файл\n"},
        {"a link to itself",
         [](const VerifyFiles& files) {
             // The relative target resolves in the same folder to the link itself, so following it
             // loops.
             ASSERT_EQ(::symlink("hostile.csv", files.path("hostile.csv").c_str()), 0);
         },
         {},
         2,
         {},
         refused + "символические ссылки на пути замыкаются в круг\n"},
        {"a header without rows",
         file(kHeader),
         {},
         1,
         {"строк 0, проверено 0", "Внимание: в файле hostile.csv нет ни одной строки журнала, "
                                  "проверять нечего\n"},
         ""},
        {"a doubled byte-order mark",
         file("\xEF\xBB\xBF" + journal(session())),
         {},
         0,
         {"совпадают 6, не совпадают 0"},
         ""},
        {"a variant written as a spreadsheet may write it",
         file(editedJournal([](std::vector<Row>& rows) {
             for (Row& row : rows)
                 row.variant = "7,0";
         })),
         {},
         0,
         {"  № 2 (строка 3): совпадает — внимание: K и H не из заданий варианта 7\n"},
         ""},
        {"readings with more digits and fewer",
         file(editedJournal([](std::vector<Row>& rows) {
             rows[0].recorder = "617,865673";
             rows[3].recorder = "1,1E+03";
         })),
         {"--json"},
         0,
         {"\"line\":2,\"number\":\"1\",\"verdict\":\"match\"}",
          "\"line\":5,\"number\":\"4\",\"verdict\":\"match\",\"precision_warning\":\"внимание: "
          "записано с меньшей точностью, чем пишет программа (регистратор 1,1E+03 вместо "
          "1117,70), совпадение доказывает меньше\""},
         ""},
        {"a series row of 10 001 gains",
         file(editedJournal([](std::vector<Row>& rows) {
             // A gain range of 0 to 1000 in steps of 0.1 names 10 001 gains. Nine runs of them
             // push the estimate of work past the default limit of 20000 named in the message.
             rows[5].command = "detector-measure series --seed 7 --runs 9 --gain 0:1000:0.1 "
                               "--threshold 25 detection";
         })),
         {},
         2,
         {},
         refused + "проверка займёт около 90040 измерений по 1000 опытов (около 5 мин на одном "
                   "ядре), больше допустимых 20000; проверить его можно с --budget N\n"},
        // Five bench rows, and the series' two runs with one for its table.
        {"a budget below the session's work",
         file(journal(session())),
         {"--budget", "7"},
         2,
         {},
         refused + "проверка займёт около 8 измерений по 1000 опытов (около 1 с на одном ядре), "
                   "больше допустимых 7; проверить его можно с --budget N\n"},
        {"a ZIP archive that is no workbook",
         file(std::string("PK\x03\x04", 4) + std::string(40, '\0')),
         {},
         2,
         {},
         refused + "повреждённый архив ZIP; журналы читаются из файлов CSV, XLSX и ODS\n"},
        {"a picture",
         file(std::string("\x89PNG\r\n\x1A\n\0\0", 10)),
         {},
         2,
         {},
         refused + "двоичный файл, не текст (нулевой байт в строке 3); журналы читаются из файлов "
                   "CSV, XLSX и ODS\n"},
        {"a budget of the session's work",
         file(journal(session())),
         {"--budget=8"},
         0,
         {"совпадают 6"},
         ""},
    };
    // The pipe and the two links come before plain files in the list. Without removing them first,
    // mkfifo and symlink would fail on an existing name, and the next write would go through a
    // link.
    for (const HostileFile& c : cases) {
        SCOPED_TRACE(c.name);
        // std::filesystem::remove deletes a link itself, not what it points to.
        std::filesystem::remove(path("hostile.csv"));
        c.make(*this);
        // Options go before the file name; "--budget=8" and "--budget 7" show that both spellings
        // are accepted.
        std::vector<std::string> args = c.options;
        args.push_back("hostile.csv");
        const Result r = verify(args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // Each part may stand anywhere in standard output and in any order. Standard error, by
        // contrast, must equal c.err exactly, so an empty c.err means nothing was written there.
        for (const std::string& part : c.out)
            EXPECT_NE(r.out.find(part), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
        // Whatever the file holds, nothing but text reaches the terminal.
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    }
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder handed in whole: its journals (.csv, .xlsx, .ods in any case) in the order of their
// names, nothing from its subfolders or of other kinds; the students' table first, then only the
// rows that do not simply match, and the same table written as a sheet.
TEST_F(VerifyFiles, AFolderIsCheckedWholeItsTableFirstAndWrittenAsASheet) {
    // Creates hand-in and its subfolder at once. d.csv inside it must be left out of the check.
    std::filesystem::create_directories(path("hand-in/sub"));
    // b.csv is written before a.csv, so the order in the table can come only from sorting by name.
    write("hand-in/b.csv", journal(session()));
    // a.csv is b.csv with another student and row № 2's counter at 27, where the replay gives 28.
    write("hand-in/a.csv", editedJournal([](std::vector<Row>& rows) {
              for (Row& row : rows)
                  row.student = "Петров Пётр";
              rows[1].counter = "27";
          }));
    // JOURNAL_FIXTURES is a macro from the build. The upper-case extension checks that .xlsx is
    // recognised in any case.
    write("hand-in/c.XLSX", fileText(std::string(JOURNAL_FIXTURES) + "/lab-session.xlsx"));
    write("hand-in/notes.txt", "не журнал");
    write("hand-in/sub/d.csv", journal(session()));
    // Status 1 comes from a.csv's one mismatching row.
    const Result r = verify({"hand-in", "--sheet", "grades.csv"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // The students' table is everything before a.csv's own section; if that heading is missing,
    // the whole output is searched.
    const std::string table = r.out.substr(0, r.out.find("Файл hand-in/a.csv\n"));
    const std::vector<std::string> expectedLines = {
        "Файл            Студент       Группа  Вариант  Задания                          Вне "
        "интервала  SHA-256",
        "hand-in/a.csv   Петров Пётр   ФР-21   7        1: 1/25, 2: нет, 3: нет, 4: 1/5  0       "
        "       ",
        "hand-in/b.csv   Иванов Иван   ФР-21   7        1: 1/25, 2: нет, 3: нет, 4: 1/5  0       "
        "       ",
        "hand-in/c.XLSX  Иванова Анна  Р-31    7        1: 1/25, 2: нет, 3: нет, 4: 2/5  0       "
        "       ",
    };
    // at moves forward with each line found, so the lines must appear in this order. A missing
    // line leaves at in place so the remaining lines are still checked.
    std::size_t at = 0;
    for (const std::string& line : expectedLines) {
        const std::size_t found = table.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << table;
        at = found == std::string::npos ? at : found;
    }
    // a.csv is b.csv under another name with a reading edited: a copy all the same (its rows start
    // where b.csv's do), named once on each student's line.
    EXPECT_NE(
        table.find("копия журнала Иванов Иван (6 из 6 строк); изменена строка № 2 (счётчик)\n"),
        std::string::npos)
        << table;
    EXPECT_NE(table.find("копия журнала Петров Пётр (6 из 6 строк)\n"), std::string::npos) << table;
    EXPECT_NE(table.find("c.XLSX  Иванова Анна"), std::string::npos);
    EXPECT_EQ(table.find("d.csv"), std::string::npos);
    EXPECT_EQ(table.find("notes"), std::string::npos);
    EXPECT_NE(r.out.find("Файл hand-in/a.csv\n  № 2 (строка 3): не совпадает — счётчик: в журнале "
                         "27, при повторе 28;"),
              std::string::npos)
        << r.out;
    // Without --rows, matching rows are not listed and repeated readings go unreported; --rows
    // below brings both back.
    EXPECT_EQ(r.out.find("  № 1 (строка 2): совпадает\n"), std::string::npos);
    EXPECT_EQ(r.out.find("встречается"), std::string::npos);

    // The sheet is written as CSV with a byte-order mark, ';' and "\r\n", and has one column,
    // Вердикт, that the printed table lacks.
    const std::string sheet = fileText(path("grades.csv"));
    EXPECT_TRUE(sheet.starts_with("\xEF\xBB\xBFФайл;Студент;Группа;Вариант;Задания;Вне "
                                  "интервала;SHA-256;Вердикт\r\nhand-in/a.csv;Петров Пётр;"))
        << sheet;
    // Four line feeds: the header and one line for each of the three journals, none for d.csv or
    // notes.txt.
    EXPECT_EQ(std::count(sheet.begin(), sheet.end(), '\n'), 4);

    // Options may also come before the folder.
    const Result json = verify({"--json", "hand-in"});
    EXPECT_NE(json.out.find("{\"type\":\"student\",\"file\":\"hand-in/a.csv\",\"student\":\"Петров "
                            "Пётр\",\"group\":\"ФР-21\",\"variant\":\"7\",\"verdict\":\"copy\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"edited\":[{\"number\":\"2\",\"cells\":[\"счётчик\"]}],\"gaps\":[],"
                            "\"tasks\":[{\"task\":1,\"done\":1,\"asked\":25},"),
              std::string::npos)
        << json.out;

    const Result rows = verify({"--rows", "hand-in"});
    EXPECT_NE(rows.out.find("  № 1 (строка 2): совпадает\n"), std::string::npos);
    EXPECT_NE(rows.out.find("встречается 2 раза"), std::string::npos);
}

} // namespace
