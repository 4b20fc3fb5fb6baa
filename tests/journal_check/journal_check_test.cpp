// Reading journal files as the journal and spreadsheets write them, and the verdicts of their
// replayed rows.
#include "analysis/variants.h"
#include "journal_check/handed_in_file.h"
#include "journal_check/journal_csv.h"
#include "journal_check/journal_replay.h"
#include "journal_check/journal_rows.h"
#include "model/detector_model.h"
#include "session/sheet_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using journal::Outcome;

// A journal as its cells, as the journal writes them: decimal commas, Russian titles.
struct Sheet {
    // Column titles in the order the cells of each row follow; `column` and `cell` find a cell by
    // its title.
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // Gives the index of the first header title equal to `title`, or `header.size()` when no title
    // matches.
    std::size_t column(std::string_view title) const {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), title) -
                                        header.begin());
    }
    // Finds the first row whose first cell, the `№` column, equals `number`, and returns a
    // reference to its cell under `title`, so an edit writes straight into the sheet.
    std::string& cell(std::string_view number, std::string_view title) {
        for (auto& row : rows)
            if (row[0] == number)
                return row[column(title)];
        // Reached only when no row has that number, for example after a variant's edit has deleted
        // it.
        throw std::out_of_range("no row " + std::string(number));
    }
};

// The readings are what `detector-measure --seed 42 variance@2.5@40 false-alarm@1.5@30
// detection@3@120 variance@3.3@25 detection@1@60` gives, each row at the position where that
// session stood; the series totals are the sums of their commands' count columns.
Sheet sessionSheet() {
    Sheet sheet;
    // Twenty-three titles; `bench`, `series` and the loop below fill cells by these indices, from
    // 0 for `№` up to 22 for `Вариант`.
    sheet.header = {"№",
                    "Время",
                    "Установка",
                    "K",
                    "H, мВ",
                    "Регистратор, мВ²",
                    "Количество опытов",
                    "Счётчик",
                    "Оценка P",
                    "P от (95 %)",
                    "P до (95 %)",
                    "P по теории",
                    "Теория, мВ²",
                    "От (95 %), мВ²",
                    "До (95 %), мВ²",
                    "Согласие",
                    "Начальное значение",
                    "Положение генератора",
                    "Итог серии",
                    "Команда проверки",
                    "Студент",
                    "Группа",
                    "Вариант"};
    // Builds one measurement row: setup, K, H, the recorder, trials and counter readings, the
    // generator position and the command that repeats it at that position with seed 42.
    const auto bench = [](std::string number, std::string setup, std::string k, std::string h,
                          std::string recorder, std::string trials, std::string counter,
                          std::string position, std::string key) {
        // One cell per header title; the cells it does not set stay empty, among them the P
        // estimates and the series total.
        std::vector<std::string> row(23);
        row[0] = number;
        // The time is built from the row number: row "1" gives "10:01:00".
        row[1] = "10:0" + number + ":00";
        row[2] = setup;
        row[3] = k;
        row[4] = h;
        row[5] = recorder;
        row[6] = trials;
        row[7] = counter;
        // Only the row with K "2,5" carries a theory value; every other row leaves that cell
        // empty.
        row[12] = k == "2,5" ? "625,00" : "";
        row[15] = "да";
        row[16] = "42";
        row[17] = position;
        row[19] = "detector-measure --seed 42 --position " + position + " " + key;
        return row;
    };
    // Builds one series row: it has no recorder, trials or counter readings, carries its own seed
    // in `Начальное значение` and its total in `Итог серии`, and its command starts with
    // "detector-measure series".
    const auto series = [](std::string number, std::string setup, std::string k, std::string h,
                           std::string seed, std::string total, std::string command) {
        std::vector<std::string> row(23);
        row[0] = number;
        // Series rows take times "10:16:00" to "10:18:00", after the bench rows' "10:01:00" to
        // "10:05:00".
        row[1] = "10:1" + number + ":00";
        row[2] = setup;
        row[3] = k;
        row[4] = h;
        row[16] = seed;
        row[18] = total;
        row[19] = "detector-measure series " + command;
        return row;
    };
    sheet.rows = {
        bench("1", "Измерение дисперсии", "2,5", "40", "617,87", "1", "0", "0", "variance@2.5@40"),
        bench("2", "Вероятность ложной тревоги", "1,5", "30", "0", "1000", "28", "2402400",
              "false-alarm@1.5@30"),
        bench("3", "Вероятность правильного обнаружения", "3", "120", "0", "1000", "251", "4802400",
              "detection@3@120"),
        bench("4", "Измерение дисперсии", "3,3", "25", "1117,70", "1", "0", "7202400",
              "variance@3.3@25"),
        bench("5", "Вероятность правильного обнаружения", "1", "60", "0", "1000", "1000", "9602400",
              "detection@1@60"),
        series("6", "Серия: Pлт(H)", "1", "", "7", "50",
               "--seed 7 --runs 2 --gain 1 --threshold 20:30:5 false-alarm"),
        series("7", "Серия: ROC", "2", "", "9", "1026",
               "--seed 9 --runs 1 --gain 2 --threshold 40:40:1 roc"),
        series("8", "Серия: Pпо(K)", "", "50", "11", "2949",
               "--seed 11 --runs 1 --gain 1:3:1 --threshold 50 detection"),
    };
    // Every row carries the same student, group and variant. The group holds both the separator
    // `;` and quotes, so under the journal's style `written` must quote it and double its inner
    // quotes.
    for (auto& row : sheet.rows) {
        row[20] = "Иванов Иван";
        row[21] = "ФР-21; подгруппа \"б\"";
        row[22] = "7";
    }
    return sheet;
}

// How a program writes the sheet's cells out.
struct Style {
    // The journal starts its text with a UTF-8 byte-order mark.
    std::string start = "\xEF\xBB\xBF";
    char separator = ';';
    std::string lineEnd = "\r\n";
    // Applied only to cells that `isDecimal` accepts, so times, commands and exponent forms keep
    // their commas.
    bool fullStops = false; // a number's decimal comma written as a full stop
    // When false, a cell is quoted only when it holds a quote, a line end or the separator.
    bool quoteAll = false;
};

// The journal's own writing: byte-order mark, `;`, CRLF line ends, decimal commas, quoting only
// where needed.
const Style kJournalStyle{};
// A spreadsheet's re-save: no mark, `,` as separator, LF, full stops in numbers. Header titles
// such as "H, мВ" then hold the separator and come out quoted.
const Style kSpreadsheetStyle{"", ',', "\n", true, false};

// True for a non-empty cell of digits and commas only: "617,87" and "3,3,1" qualify, "-5",
// "10:01:00" and "1,84467440737096E+019" do not.
bool isDecimal(const std::string& cell) {
    return !cell.empty() && cell.find_first_not_of("0123456789,") == std::string::npos;
}

// Turns a sheet into file bytes: the style's start, then the header and each row as one line each.
std::string written(const Sheet& sheet, const Style& style) {
    // Takes the cell by value, so changing its commas to full stops leaves the sheet as it is.
    const auto field = [&](std::string cell) {
        if (style.fullStops && isDecimal(cell))
            std::replace(cell.begin(), cell.end(), ',', '.');
        if (!style.quoteAll &&
            cell.find_first_of(std::string("\"\r\n") + style.separator) == std::string::npos)
            return cell;
        // Quotes the cell and doubles each quote inside it: `say "hi"` becomes `"say ""hi"""`.
        std::string quoted = "\"";
        for (const char c : cell)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    };
    const auto line = [&](const std::vector<std::string>& cells) {
        // Puts the separator before every cell but the first and ends the line with the style's
        // line end.
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += (i ? std::string(1, style.separator) : std::string()) + field(cells[i]);
        return text + style.lineEnd;
    };
    std::string text = style.start + line(sheet.header);
    for (const auto& row : sheet.rows)
        text += line(row);
    return text;
}

// Two threads for every replay in these tests, so each one goes through the threaded path; the
// threads test varies this count itself.
journal::ReplaySettings replaySettings() {
    journal::ReplaySettings settings;
    settings.threads = 2;
    return settings;
}

// Replays every row of the file and keeps its verdicts in the order of the callbacks. The row
// index is ignored: callers pair verdict i with `file.rows[i]`.
std::vector<journal::Verdict> verdictsOf(const journal::JournalFile& file) {
    std::vector<journal::Verdict> verdicts;
    journal::replayRows(file.rows, replaySettings(), [&](std::size_t, const journal::Verdict& v) {
        verdicts.push_back(v);
        return true;
    });
    return verdicts;
}

// A file that cannot be read adds a non-fatal failure with its reason and yields an empty
// JournalFile, so the test carries on and fails again on what it expected of the rows.
journal::JournalFile readOrFail(const std::string& bytes) {
    auto read = journal::readJournal(bytes);
    if (const auto* problem = std::get_if<journal::FileProblem>(&read))
        ADD_FAILURE() << "not read: " << problem->reason;
    return std::get_if<journal::JournalFile>(&read) ? std::get<journal::JournalFile>(read)
                                                    : journal::JournalFile{};
}

// A row's expected verdict by its number, with a part of the detail it must give.
struct Expected {
    // Compared with the row number read from the file at the same position.
    std::string number;
    Outcome outcome = Outcome::Match;
    // Must appear somewhere in the verdict's detail; an empty detail is found in any text, so it
    // checks nothing.
    std::string detail;
};

// Expects each of the given rows, in the given order, to match.
std::vector<Expected> allMatch(std::vector<std::string> numbers) {
    std::vector<Expected> expected;
    for (auto& number : numbers)
        expected.push_back({number, Outcome::Match, ""});
    return expected;
}

// The row numbers of `sessionSheet`, in the order it writes them.
const std::vector<std::string> kAllRows = {"1", "2", "3", "4", "5", "6", "7", "8"};

// Every row matches except the one whose number equals `changed.number`, which takes its outcome
// and detail; a number not among the rows leaves all of them matching.
std::vector<Expected> allMatchBut(Expected changed) {
    std::vector<Expected> expected = allMatch(kAllRows);
    for (auto& e : expected)
        if (e.number == changed.number)
            e = changed;
    return expected;
}

// One way of writing the session: how its cells are edited, the style they are written in, and the
// verdict expected for each row read back, in file order.
struct Variant {
    const char* name;
    std::function<void(Sheet&)> edit;
    Style style;
    std::vector<Expected> expected;
};

// Moves a column in the header and in every row alike, so each title stays over its cells.
void moveColumn(Sheet& sheet, std::size_t from, std::size_t to) {
    const auto move = [&](std::vector<std::string>& cells) {
        std::string cell = cells[from];
        // Erases before inserting, so `to` counts positions after the removal: moving a column to
        // 22 in a 23-column sheet leaves it last.
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(from));
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(to), cell);
    };
    move(sheet.header);
    for (auto& row : sheet.rows)
        move(row);
}

TEST(JournalVariants, EachRowGetsItsVerdict) {
    // A variant that writes the sheet exactly as `sessionSheet` builds it.
    const auto none = [](Sheet&) {};
    const std::vector<Variant> variants = {
        {"the journal's own bytes", none, kJournalStyle, allMatch(kAllRows)},
        {"a spreadsheet's re-save: commas, full stops, LF, no BOM, trailing zeros dropped",
         [](Sheet& s) {
             // Drops trailing zeros the way a spreadsheet does: "1117,70" becomes "1117,7" and
             // "625,00" becomes "625".
             s.cell("4", "Регистратор, мВ²") = "1117,7";
             s.cell("1", "Теория, мВ²") = "625";
         },
         kSpreadsheetStyle, allMatch(kAllRows)},
        {"tab-separated with LF", none, {"", '\t', "\n", false, false}, allMatch(kAllRows)},
        {"every field quoted, CR line ends",
         none,
         {"", ';', "\r", false, true},
         allMatch(kAllRows)},
        {"reordered columns and an extra one",
         [](Sheet& s) {
             // `Начальное значение` moves from 16 to 0, shifting `Счётчик` from 7 to 8; moving
             // that to 22 then makes it the last of 23 columns, and a 24th column of notes
             // follows.
             moveColumn(s, s.column("Начальное значение"), 0);
             moveColumn(s, s.column("Счётчик"), 22);
             s.header.push_back("Примечание");
             for (auto& row : s.rows)
                 row.push_back("проверено");
         },
         kJournalStyle, allMatch(kAllRows)},
        {"rows deleted and reordered",
         [](Sheet& s) {
             // Erases index 5 (row "6") before index 1 (row "2"), so the first erase leaves the
             // second index pointing at the same row; the remaining 1, 3, 4, 5, 7, 8 reversed give
             // 8, 7, 5, 4, 3, 1.
             s.rows.erase(s.rows.begin() + 5);
             s.rows.erase(s.rows.begin() + 1);
             std::reverse(s.rows.begin(), s.rows.end());
         },
         kJournalStyle, allMatch({"8", "7", "5", "4", "3", "1"})},
        {"more digits, an exponent and spaces between digit groups",
         [](Sheet& s) {
             // Seventeen decimals, an exponent form of 1117,7, an ordinary space and a no-break
             // space between digit groups, and a whole counter written with two zero decimals.
             s.cell("1", "Регистратор, мВ²") = "617,865673255330080";
             s.cell("4", "Регистратор, мВ²") = "1,1177E+03";
             s.cell("2", "Количество опытов") = "1 000";
             s.cell("3", "Положение генератора") = "4\u00A0802\u00A0400";
             s.cell("5", "Счётчик") = "1000,00";
         },
         kJournalStyle, allMatch(kAllRows)},
        {"a position above 2^53 as a spreadsheet rounds it, exact in the command",
         [](Sheet& s) {
             // The cell holds the position in a spreadsheet's 15-digit exponent form while the
             // command holds it whole; K, H and counter change with it so that the row still
             // matches. Under this style the cell keeps its comma and is quoted.
             s.cell("2", "Положение генератора") = "1,84467440737096E+019";
             s.cell("2", "K") = "1";
             s.cell("2", "H, мВ") = "25";
             s.cell("2", "Счётчик") = "7";
             s.cell("2", "Команда проверки") =
                 "detector-measure --seed 42 --position 18446744073709551000 false-alarm@1@25";
         },
         kSpreadsheetStyle, allMatch(kAllRows)},
        {"a changed reading", [](Sheet& s) { s.cell("2", "Счётчик") = "29"; }, kJournalStyle,
         allMatchBut({"2", Outcome::Mismatch, "счётчик: в журнале 29, при повторе 28"})},
        {"a changed K", [](Sheet& s) { s.cell("1", "K") = "2,6"; }, kJournalStyle,
         allMatchBut({"1", Outcome::Mismatch, "регистратор: в журнале 617,87, при повторе "})},
        {"a changed series total", [](Sheet& s) { s.cell("7", "Итог серии") = "1025"; },
         kJournalStyle,
         allMatchBut({"7", Outcome::Mismatch, "итог серии: в журнале 1025, при повторе 1026"})},
        {"a series row whose command names another seed",
         [](Sheet& s) { s.cell("6", "Начальное значение") = "8"; }, kJournalStyle,
         allMatchBut({"6", Outcome::Mismatch, "начальное значение: в журнале 8, при повторе 7"})},
        {"a row without seed", [](Sheet& s) { s.cell("3", "Начальное значение") = ""; },
         kJournalStyle, allMatchBut({"3", Outcome::Unchecked, "нет начального значения"})},
        {"a malformed K", [](Sheet& s) { s.cell("4", "K") = "3,3,1"; }, kJournalStyle,
         allMatchBut({"4", Outcome::Unchecked, "недопустимое значение «3,3,1» в столбце «K»"})},
        {"a series command that the series command refuses",
         [](Sheet& s) { s.cell("8", "Команда проверки") += " --runs 0"; }, kJournalStyle,
         allMatchBut({"8", Outcome::Unchecked, "команда проверки не читается: --runs"})},
        {"an unknown setup", [](Sheet& s) { s.cell("5", "Установка") = "Осциллограмма"; },
         kJournalStyle,
         allMatchBut({"5", Outcome::Unchecked, "неизвестная установка «Осциллограмма»"})},
    };
    // Each variant starts from a fresh sheet, so no variant's edits reach the next one.
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        Sheet sheet = sessionSheet();
        variant.edit(sheet);
        const journal::JournalFile file = readOrFail(written(sheet, variant.style));
        const std::vector<journal::Verdict> verdicts = verdictsOf(file);
        // A wrong count of verdicts stops the whole test here, before the rows could be compared
        // by position.
        ASSERT_EQ(verdicts.size(), variant.expected.size());
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            SCOPED_TRACE("row " + variant.expected[i].number);
            // Verdicts come in the file's row order, so a deleted or moved row shows up here as a
            // wrong number.
            EXPECT_EQ(file.rows[i].number, variant.expected[i].number);
            EXPECT_EQ(verdicts[i].outcome, variant.expected[i].outcome)
                << journal::verdictDetail(verdicts[i]);
            // The detail must hold the expected text; `Mismatch` details carry the journal's and
            // the replay's values.
            EXPECT_NE(journal::verdictDetail(verdicts[i]).find(variant.expected[i].detail),
                      std::string::npos)
                << journal::verdictDetail(verdicts[i]);
        }
        // Student, group and variant come from the rows' cells, the same in every row, under any
        // style and column order.
        EXPECT_EQ(file.student, "Иванов Иван");
        EXPECT_EQ(file.group, "ФР-21; подгруппа \"б\"");
        EXPECT_EQ(file.variant, "7");
    }
}

// Typed text that starts like a formula is written behind an invisible mark; the check reads it
// back without the mark, as it was typed.
TEST(TypedText, IsReadWithoutItsMark) {
    Sheet sheet = sessionSheet();
    for (auto& row : sheet.rows) {
        // The three texts start with `=`, `-` and `+`, so `sheetText` gives each one its mark
        // before it is written.
        row[20] = journal::sheetText("=Иванов");
        row[21] = journal::sheetText("-ФР-21");
        row[22] = journal::sheetText("+7");
    }
    const journal::JournalFile file = readOrFail(written(sheet, kJournalStyle));
    EXPECT_EQ(file.student, "=Иванов");
    EXPECT_EQ(file.group, "-ФР-21");
    EXPECT_EQ(file.variant, "+7");
    // Marked cells do not count as formulas once read.
    EXPECT_EQ(file.formulaCellCount, 0u);
}

// A cell that a spreadsheet would run as a formula is named in one warning for its file, the
// first ten by line and column, the rest counted.
TEST(FormulaCells, AreNamedInOneWarningPerFile) {
    // Writes the edited sheet in the journal's style and takes the warnings of a checked file
    // named "ivanov.csv" with no verdicts.
    const auto warningsOf = [](const std::function<void(Sheet&)>& edit) {
        Sheet sheet = sessionSheet();
        edit(sheet);
        return journal::fileWarnings({"ivanov.csv", readOrFail(written(sheet, kJournalStyle)), {}});
    };
    const std::string head =
        "в файле ivanov.csv ячейки, которые электронная таблица выполнит как формулы: ";
    const struct {
        const char* name;
        std::function<void(Sheet&)> edit;
        std::vector<std::string> warnings;
    } cases[] = {
        {"the journal's own cells", [](Sheet&) {}, {}},
        {"numbers with their signs",
         [](Sheet& s) {
             // Numbers that start with a sign, in decimal and exponent forms, produce no warning.
             s.cell("1", "Теория, мВ²") = "-5";
             s.cell("2", "Оценка P") = "+0,028";
             s.cell("3", "P от (95 %)") = "-1,5E-03";
         },
         {}},
        {"each start of a formula",
         [](Sheet& s) {
             s.cell("1", "Студент") = "=HYPERLINK(\"http://x\";\"Иванов\")";
             s.cell("2", "Группа") = "@SUM(A1)";
             s.cell("3", "Вариант") = "+A1";
             s.cell("4", "Время") = "-1+2";
             s.cell("5", "Согласие") = "\tда";
             // A line end of its own, quoted: the next row starts a line later.
             s.cell("6", "Команда проверки") = "\rcmd";
             // Only row "7" gets a 24th cell; the warning names it by column number, "столбец 24".
             s.header.push_back("Примечание");
             s.rows[6].push_back("=1+1");
         },
         {head + "строка 2, «Студент»; строка 3, «Группа»; строка 4, «Вариант»; строка 5, "
                 "«Время»; строка 6, «Согласие»; строка 7, «Команда проверки»; строка 9, "
                 "столбец 24"}},
        {"more than ten",
         [](Sheet& s) {
             // Eight rows of three formula cells make 24: the warning names the first ten by line
             // and column and counts the other 14.
             for (auto& row : s.rows)
                 row[20] = row[21] = row[22] = "=1";
         },
         {head + "строка 2, «Студент»; строка 2, «Группа»; строка 2, «Вариант»; строка 3, "
                 "«Студент»; строка 3, «Группа»; строка 3, «Вариант»; строка 4, «Студент»; "
                 "строка 4, «Группа»; строка 4, «Вариант»; строка 5, «Студент» и ещё 14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(warningsOf(c.edit), c.warnings);
    }
}

// A variance row of seed 42 at K = 2,5 and H = 40 whose recorder cell is written as given: at
// position 0 the recorder reads 617,8656732553300798826967366039752960205078125 exactly, at
// 28828800 606,0987162738483675639145076274871826171875.
journal::JournalRow varianceRow(const std::string& recorder, std::uint64_t position = 0) {
    // Builds a bench row directly, without going through a CSV file, so only the recorder's
    // written form and the position vary.
    journal::JournalRow row;
    row.seed = 42;
    journal::BenchRow bench;
    bench.measurement.position = position;
    bench.measurement.gain = 2.5;
    bench.measurement.threshold = 40;
    // Reads the text as a cell's digits; text that cannot be read fails the test and falls back to
    // default digits.
    const auto shown = [](std::string text) {
        const auto digits = journal::cellDigits(text);
        EXPECT_TRUE(digits) << text;
        return journal::ShownValue{text, digits.value_or(journal::Digits{})};
    };
    bench.recorder = shown(recorder);
    // One trial with a counter of 0, as on the variance row of `sessionSheet`.
    bench.trials = shown("1");
    bench.counter = shown("0");
    row.replay = bench;
    return row;
}

journal::Verdict replayed(const journal::JournalRow& row) {
    // A fresh model for each replay, so no replay starts from state left by another.
    detector::DetectorModel model(0);
    return journal::replayRow(row, replaySettings(), model);
}

// Writes a number's decimal comma as a full stop: "617,87" becomes "617.87".
std::string withFullStop(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// A reading matches when the replayed value, rounded to as many decimals as its cell carries, is
// the cell's number: one unit more or less in the last written digit does not match, whatever the
// decimals and the separator. Fewer decimals than the program writes still match, with a warning.
TEST(ReadingDigits, MatchAtTheCellsOwnDecimalsAndNoOther) {
    const struct {
        // For example, at two decimals the recorder rounds to "617,87"; "617,86" and "617,88" are
        // one unit away and must not match.
        std::string exact, less, more; // the recorder rounded, and one unit less and more
    } decimals[] = {
        {"618", "617", "619"},
        {"617,9", "617,8", "618,0"},
        {"617,87", "617,86", "617,88"},
        {"617,866", "617,865", "617,867"},
        {"617,8657", "617,8656", "617,8658"},
        {"617,86567", "617,86566", "617,86568"},
        {"617,865673", "617,865672", "617,865674"},
        {"617,8656733", "617,8656732", "617,8656734"},
        {"617,86567326", "617,86567325", "617,86567327"},
        {"617,865673255", "617,865673254", "617,865673256"},
        {"617,8656732553", "617,8656732552", "617,8656732554"},
        {"617,86567325533", "617,86567325532", "617,86567325534"},
        {"617,865673255330", "617,865673255329", "617,865673255331"},
        {"617,8656732553301", "617,8656732553300", "617,8656732553302"},
        {"617,86567325533008", "617,86567325533007", "617,86567325533009"},
        {"617,865673255330080", "617,865673255330079", "617,865673255330081"},
        {"617,8656732553300799", "617,8656732553300798", "617,8656732553300800"},
        {"617,86567325533007988", "617,86567325533007987", "617,86567325533007989"},
    };
    // Each rounding is tried with the decimal comma and again with a full stop.
    for (const auto& d : decimals)
        for (const bool fullStop : {false, true}) {
            const auto cell = [&](const std::string& text) {
                return fullStop ? withFullStop(text) : text;
            };
            SCOPED_TRACE(cell(d.exact));
            const journal::Verdict match = replayed(varianceRow(cell(d.exact)));
            EXPECT_EQ(match.outcome, Outcome::Match) << journal::verdictDetail(match);
            // Fewer than the two decimals the recorder shows prove less.
            const std::size_t comma = d.exact.find(',');
            const bool short_ = comma == std::string::npos || d.exact.size() - comma - 1 < 2;
            EXPECT_EQ(match.precisionNote.empty(), !short_) << match.precisionNote;
            for (const std::string& other : {d.less, d.more}) {
                const journal::Verdict verdict = replayed(varianceRow(cell(other)));
                EXPECT_EQ(verdict.outcome, Outcome::Mismatch);
                // The detail gives the journal's value as written, separator and all, and the
                // replayed value at the cell's decimals, which is always written with a comma.
                EXPECT_EQ(journal::verdictDetail(verdict),
                          "регистратор: в журнале " + cell(other) + ", при повторе " + d.exact);
            }
        }
}

TEST(ReadingDigits, ExponentFormsAndTrailingZeros) {
    const struct {
        std::string recorder;
        std::uint64_t position;
        Outcome outcome;
        std::string detail;
    } cases[] = {
        // A spreadsheet's exponent form: the mantissa's decimals less the exponent are the cell's.
        {"6,17866E+002", 0, Outcome::Match, ""},
        {"6.1786567325533E+02", 0, Outcome::Match, ""},
        {"6,1786567325534E+002", 0, Outcome::Mismatch,
         "регистратор: в журнале 6,1786567325534E+002, при повторе 617,86567325533"},
        {"6,2E+02", 0, Outcome::Match,
         "внимание: записано с меньшей точностью, чем пишет программа (регистратор 6,2E+02 вместо "
         "617,87), совпадение доказывает меньше"},
        {"6,3E+02", 0, Outcome::Mismatch, "регистратор: в журнале 6,3E+02, при повторе 620"},
        // 606,10 that lost its trailing zero is as good as written whole.
        {"606,10", 28828800, Outcome::Match, ""},
        {"606,1", 28828800, Outcome::Match, ""},
        {"6,061E+02", 28828800, Outcome::Match, ""},
        {"606", 28828800, Outcome::Match,
         "внимание: записано с меньшей точностью, чем пишет программа (регистратор 606 вместо "
         "606,10), совпадение доказывает меньше"},
        {"606,2", 28828800, Outcome::Mismatch, "регистратор: в журнале 606,2, при повторе 606,1"},
    };
    // Every case replays the variance row at its own position and checks the outcome and the whole
    // detail, an empty detail included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorder);
        const journal::Verdict verdict = replayed(varianceRow(c.recorder, c.position));
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(journal::verdictDetail(verdict), c.detail);
    }
}

// The check of a file gives the same verdicts, in the same order, on 1, 2, 3 and 7 threads: eight
// rows (bench and series) that the threads do not divide evenly, one of them not matching and one
// not checked.
TEST(JournalReplay, VerdictsAreTheSameOnAnyNumberOfThreads) {
    Sheet sheet = sessionSheet();
    // Row 2's counter no longer matches its replay, and row 3 loses its seed and cannot be
    // checked.
    sheet.cell("2", "Счётчик") = "29";
    sheet.cell("3", "Начальное значение") = "";
    const journal::JournalFile file = readOrFail(written(sheet, kJournalStyle));
    // Replays the file on the given number of threads and writes one line per callback: the row
    // index, the outcome's word and the detail, so order, outcome and text are compared at once.
    const auto details = [&](unsigned threads) {
        journal::ReplaySettings settings = replaySettings();
        settings.threads = threads;
        std::vector<std::string> lines;
        journal::replayRows(file.rows, settings, [&](std::size_t i, const journal::Verdict& v) {
            lines.push_back(std::to_string(i) + " " + std::string(journal::outcomeWord(v.outcome)) +
                            " " + journal::verdictDetail(v));
            return true;
        });
        return lines;
    };
    const std::vector<std::string> one = details(1);
    // Every row gets a callback on one thread; the other thread counts must then give the same
    // lines in the same order.
    ASSERT_EQ(one.size(), kAllRows.size());
    for (const unsigned threads : {2u, 3u, 7u})
        EXPECT_EQ(details(threads), one) << threads << " threads";
}

// The work a file asks for is summed before anything is replayed, in measurements of 1000 trials:
// one a bench row; a series row its runs and, for every 400 rows of its table, one more.
TEST(ReplayWork, IsSummedBeforeTheReplayAndRefusedPastTheBudget) {
    // Reads the edited session and sums the work its rows ask for, against the given budget,
    // without replaying anything.
    const auto workOf = [](const std::function<void(Sheet&)>& edit, std::uint64_t budget) {
        Sheet sheet = sessionSheet();
        edit(sheet);
        const journal::JournalFile file = readOrFail(written(sheet, kJournalStyle));
        return journal::replayWork(file.rows, replaySettings(), budget);
    };
    const auto none = [](Sheet&) {};
    // Keeps only row "6" of the session, a series row with its own seed, and gives it the command
    // in place of its own.
    const auto oneSeries = [](std::string command) {
        return [command](Sheet& s) {
            // The resize keeps rows 1 to 6 and the erase drops the first five.
            s.rows.resize(6);
            s.rows.erase(s.rows.begin(), s.rows.begin() + 5);
            s.rows[0][19] = "detector-measure series " + command;
        };
    };
    const struct {
        const char* name;
        std::function<void(Sheet&)> edit;
        std::uint64_t budget;
        std::uint64_t measurements;
        bool partial;
        // `partial` is expected true when summing stopped before the last row.
        std::string refusal; // empty within the budget
    } cases[] = {
        // 5 bench rows; 2 runs + 1; an ROC's 1 run of each kind + 1; 3 gains of 1 run + 1.
        {"the session", none, 15, 15, false, ""},
        {"the session past its budget", none, 14, 15, false,
         "проверка займёт около 15 измерений по 1000 опытов (около 1 с на одном ядре), больше "
         "допустимых 14"},
        {"summing stopped at the first series row past the budget", none, 7, 8, true,
         "проверка займёт не менее 8 измерений по 1000 опытов (не менее 1 с на одном ядре), "
         "больше допустимых 7"},
        {"one row of 10 001 gains",
         oneSeries("--seed 7 --runs 9 --gain 0:1000:0.1 --threshold 25 "
                   "detection"),
         journal::kDefaultWorkBudget, 90035, false,
         "проверка займёт около 90035 измерений по 1000 опытов (около 5 мин на одном ядре), "
         "больше допустимых 20000"},
        {"a row of 10 001 thresholds", oneSeries("--seed 7 --threshold -5000:5000:1 roc"),
         journal::kDefaultWorkBudget, 2 + 51, false, ""},
        {"a command its reader refuses after reading two ranges",
         oneSeries("--seed 7 --gain 0:1000:0.1 --threshold 0:5000:0.5 detection"),
         journal::kDefaultWorkBudget, journal::kRefusedSeriesWork, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const journal::ReplayWork work = workOf(c.edit, c.budget);
        EXPECT_EQ(work.measurements, c.measurements);
        EXPECT_EQ(work.partial, c.partial);
        // A refusal message is expected exactly when the sum exceeds the budget.
        EXPECT_EQ(work.measurements > c.budget, !c.refusal.empty());
        if (!c.refusal.empty()) {
            EXPECT_EQ(journal::workRefusal(work, c.budget), c.refusal);
        }
    }
}

TEST(JournalFiles, ThatAreNoJournalAreRefusedWithTheReason) {
    Sheet withoutSeed = sessionSheet();
    // Keeping the first 16 columns drops `Начальное значение` and every column after it.
    for (auto& row : withoutSeed.rows)
        row.resize(16);
    withoutSeed.header.resize(16);
    // A header that has both required columns, so only the count of rows can refuse the file.
    std::string tooManyRows = "Установка;Начальное значение\n";
    // Loops from 0 to `kMostRows` inclusive, writing one row more than `kMostRows`.
    for (std::size_t i = 0; i <= journal::kMostRows; ++i)
        tooManyRows += "Измерение дисперсии;1\n";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "файл пуст"},
        {"only a byte-order mark and line ends", "\xEF\xBB\xBF\r\n\r\n", "файл пуст"},
        // Found by the fuzz target: no record with anything in it left no header to read.
        {"only separators", ";;", "файл пуст"},
        // A quote that nothing ends is the text as written, as a spreadsheet shows it.
        {"only a quote", "\"", "не журнал"},
        {"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), "двоичный файл"},
        {"Latin-1 text", "\xB9;\xC2\xF0\xE5\xEC\xFF\r\n",
         "не в кодировке UTF-8 (байт 0xB9 в строке 1)"},
        {"UTF-16", "\xFF\xFE\x16\x04", "в кодировке UTF-16"},
        {"the tool's series CSV", "gain,threshold,trials,count\r\n1,20,1000,19\r\n",
         "не журнал: в заголовке нет столбцов «Установка», «Начальное значение»"},
        {"a journal saved before it carried seeds", written(withoutSeed, kJournalStyle),
         "не журнал: в заголовке нет столбца «Начальное значение»"},
        {"a row of more fields than a journal has",
         "Установка;Начальное значение\n" + std::string(2000, ';'),
         "в строке 2 больше 1000 полей, это не журнал"},
        {"more rows than a session makes", tooManyRows,
         "в файле больше 100000 строк, это не журнал одного сеанса"},
    };
    // Every case must be refused, with a reason that contains the expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = journal::readJournal(c.bytes);
        ASSERT_TRUE(std::holds_alternative<journal::FileProblem>(read));
        EXPECT_NE(std::get<journal::FileProblem>(read).reason.find(c.reason), std::string::npos)
            << std::get<journal::FileProblem>(read).reason;
    }
}

// A file with a header and no rows proves nothing: it does not pass, and says why.
TEST(JournalFiles, AHeaderWithoutRowsHasNoneToCheckAndDoesNotPass) {
    Sheet sheet = sessionSheet();
    // Keeps the header and drops every row.
    sheet.rows.clear();
    // A checked file with no verdicts, as a file with no rows would have.
    const journal::CheckedFile file{"empty.csv", readOrFail(written(sheet, kJournalStyle)), {}};
    EXPECT_TRUE(file.journal.rows.empty());
    // An empty set of verdicts counts as not passing.
    EXPECT_FALSE(journal::countVerdicts(file.verdicts).passes());
    EXPECT_EQ(journal::fileWarnings(file),
              std::vector<std::string>{
                  "в файле empty.csv нет ни одной строки журнала, проверять нечего"});
}

// The records as a spreadsheet reads them: each case was checked against LibreOffice's reading
// of the same bytes. A quote opens a quoted field only at the field's start; one anywhere else is
// an ordinary character, so it cannot run a field on into the rows after it.
TEST(CsvRecords, SplitAsASpreadsheetSplitsThem) {
    using Records = std::vector<std::vector<std::string>>;
    const struct {
        std::string text;
        char separator;
        Records records;
    } cases[] = {
        {"a;b;c\r\nnext", ';', {{"a", "b", "c"}, {"next"}}},
        {"\"a;b\";\"say \"\"hi\"\"\"\n", ';', {{"a;b", "say \"hi\""}}},
        {"\"two\r\nlines\",x", ',', {{"two\r\nlines", "x"}}},
        {"a\t\tb", '\t', {{"a", "", "b"}}},
        {"a\rb\r", ';', {{"a"}, {"b"}}},
        {"\"\";x;\"\"\"\"", ';', {{"", "x", "\""}}},
        {"1;ok\"\n2;b\n3;c", ';', {{"1", "ok\""}, {"2", "b"}, {"3", "c"}}},
        {"a;b\"c;x\"y\"z", ';', {{"a", "b\"c", "x\"y\"z"}}},
        // Spaces before the opening quote are dropped, those after the closing one kept.
        {"  \"sp;ace\"  ;x", ';', {{"sp;ace  ", "x"}}},
        // A quoted field that no quote ends is the text as written, up to the separator.
        {"\"closed\"tail;x", ';', {{"\"closed\"tail", "x"}}},
        {" \"a\"b\"c;d", ';', {{"\"a\"b\"c", "d"}}},
        {"\"a\"\t;b", ';', {{"\"a\"\t", "b"}}},
        {"\"u\"\";v\n13;w", ';', {{"\"u\"\"", "v"}, {"13", "w"}}},
        {"\"open to the end;x\n2;y", ';', {{"\"open to the end", "x"}, {"2", "y"}}},
        // ... and never takes the line after it.
        {"3;\"ab\ncd\"ef;g", ';', {{"3", "\"ab"}, {"cd\"ef", "g"}}},
        {"3;\"ab\ncd\";g", ';', {{"3", "ab\ncd", "g"}}},
    };
    // Reads records one at a time until `next` returns false, reusing the same record for each
    // one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        journal::CsvReader reader(c.text, c.separator);
        Records records;
        for (journal::CsvRecord record; reader.next(record);)
            records.push_back(record.fields);
        EXPECT_EQ(records, c.records);
    }
}

TEST(CsvRecords, StartAtTheirLinesAndSkipBlankOnes) {
    journal::CsvReader reader("h\r\n\r\n\"two\r\nlines\";x\r\n;;\rnext\n", ';');
    std::vector<std::size_t> lines;
    for (journal::CsvRecord record; reader.next(record);)
        lines.push_back(record.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 3, 6}));
}

TEST(CsvRecords, KeepAtMostTheFieldsOfAJournalAndSayWhenThereWereMore) {
    // 5000 separators make 5001 fields on one line, followed by a second record "x".
    const std::string text = std::string(5000, ';') + "\nx";
    journal::CsvReader reader(text, ';');
    journal::CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    // The fields are cut to `kMostFields`, and `tooWide` records that the line had more.
    EXPECT_EQ(record.fields.size(), journal::kMostFields);
    EXPECT_TRUE(record.tooWide);
    ASSERT_TRUE(reader.next(record));
    // The next record reads normally, and its `tooWide` is false again.
    EXPECT_EQ(record.fields, std::vector<std::string>{"x"});
    EXPECT_FALSE(record.tooWide);
}

// A folder of its own for the files a test makes, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        // `mkdtemp` replaces the trailing XXXXXX in the buffer itself and returns null on failure,
        // in which case the path is left empty.
        std::string pattern = testing::TempDir() + "journal-check-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : "";
    }
    // Removes the folder and everything the test made inside it when the object goes out of scope.
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    // Joins a name to the folder path: `folder / "pipe.csv"` is the path of that file in the
    // folder.
    std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

private:
    std::string m_path;
};

// Only a regular file is read: a pipe, a device or a link to one is refused at once, before a
// byte is read (a pipe with no writer would otherwise keep the check waiting for ever, and
// /dev/zero would fill its memory), and so is a file past the size of any journal.
TEST(HandedInFiles, AreReadOnlyWhenRegularAndOfAJournalsSize) {
    ScratchFolder folder;
    // A named pipe, a link to a device, a link that points to itself and a folder, each given a
    // `.csv` name.
    ASSERT_EQ(::mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (folder / "zero.csv").c_str()), 0);
    ASSERT_EQ(::symlink("loop.csv", (folder / "loop.csv").c_str()), 0);
    ASSERT_EQ(::mkdir((folder / "folder.csv").c_str(), 0700), 0);
    {
        std::FILE* large = std::fopen((folder / "large.csv").c_str(), "w");
        ASSERT_NE(large, nullptr);
        // `ftruncate` makes the file one byte larger than `kLargestFile` without writing its
        // bytes, so only its size can refuse it.
        ASSERT_EQ(::ftruncate(::fileno(large), journal::kLargestFile + 1), 0);
        std::fclose(large);
        std::FILE* small = std::fopen((folder / "small.csv").c_str(), "w");
        // The only case expected to be read, with the text "a;b\n".
        std::fputs("a;b\n", small);
        std::fclose(small);
    }
    const struct {
        std::string path;
        std::string problem; // empty when the file is read
    } cases[] = {
        {folder / "small.csv", ""},
        {folder / "missing.csv", "нет такого файла"},
        {folder / "folder.csv", "это папка, а не файл"},
        {folder / "pipe.csv", "это канал (FIFO), а не файл"},
        {"/dev/zero", "это устройство, а не файл"},
        {folder / "zero.csv", "это устройство, а не файл"},
        {folder / "loop.csv", "символические ссылки на пути замыкаются в круг"},
        {folder / std::string(300, 'x'), "слишком длинное имя файла"},
        {folder / "small.csv/x", "часть пути — не папка"},
        {folder / "large.csv", "файл больше 64 МБ, это не журнал"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto read = journal::readHandedInFile(c.path);
        // Exactly one of `text` and `problem` is non-null, depending on which alternative the read
        // holds.
        const auto* text = std::get_if<std::string>(&read);
        const auto* problem = std::get_if<journal::FileProblem>(&read);
        if (c.problem.empty())
            EXPECT_EQ(text ? *text : "refused: " + problem->reason, "a;b\n");
        else
            EXPECT_EQ(problem ? problem->reason : "read: " + *text, c.problem);
    }
}

// Reads the sheet as written in the journal's style into a checked file of that name, with no
// verdicts.
journal::CheckedFile checkedFile(std::string name, const Sheet& sheet) {
    journal::CheckedFile file{std::move(name), readOrFail(written(sheet, kJournalStyle)), {}};
    return file;
}

TEST(CrossFileWarnings, NameTheSameSeedOfTwoStudentsAndTheSameRowTwice) {
    Sheet petrov = sessionSheet();
    // Keeps only rows "1" and "2", whose seed 42 and positions 0 and 2402400 are the same as in
    // Ivanov's file.
    petrov.rows.resize(2);
    for (auto& row : petrov.rows)
        row[20] = "Петров Пётр";
    const std::vector<journal::CheckedFile> files = {checkedFile("ivanov.csv", sessionSheet()),
                                                     checkedFile("petrov.csv", petrov)};
    // Ivanov's series rows have seeds 7, 9 and 11, which no other file has, so the only warnings
    // concern seed 42.
    const std::vector<std::string> warnings = journal::crossFileWarnings(files);
    const std::vector<std::string> expected = {
        "начальное значение 42 в файлах разных студентов: ivanov.csv (Иванов Иван), petrov.csv "
        "(Петров Пётр)",
        "строка с начальным значением 42 и положением 0 встречается 2 раза: ivanov.csv № 1 "
        "(строка 2), petrov.csv № 1 (строка 2)",
        "строка с начальным значением 42 и положением 2402400 встречается 2 раза: ivanov.csv № 2 "
        "(строка 3), petrov.csv № 2 (строка 3)",
    };
    EXPECT_EQ(warnings, expected);
}

TEST(CrossFileWarnings, NoneForOneHonestSession) {
    // Five bench rows share seed 42 but stand at different positions, and there is no other file,
    // so nothing repeats.
    const std::vector<journal::CheckedFile> files = {checkedFile("ivanov.csv", sessionSheet())};
    EXPECT_TRUE(journal::crossFileWarnings(files).empty());
}

} // namespace

// A bench row whose K and H are none of its variant's tasks gets a warning beside its verdict,
// and so does one whose variant cannot be read or is none of the table's: either way its tasks
// go unchecked. A row of its tasks, a row without a variant and a series row get none.
TEST(VariantNotes, WarnOfABenchRowOutsideItsVariantsTasks) {
    // Variant 7 is expected to exist; its first variance gain serves as a task that matches.
    const detector::analysis::Variant seventh = *detector::analysis::findVariant(7);
    // Builds a bench row of the given variant, setup, K and H, without going through a CSV file.
    const auto benchRow = [](std::string variant, detector::Setup setup, double gain,
                             double threshold) {
        journal::JournalRow row;
        row.variant = std::move(variant);
        journal::BenchRow bench;
        bench.measurement.setup = setup;
        bench.measurement.gain = gain;
        bench.measurement.threshold = threshold;
        row.replay = bench;
        return row;
    };
    using detector::Setup;
    // The note expected when the variant is read as 7 and K and H are none of its tasks.
    const std::string outside = "внимание: K и H не из заданий варианта 7";
    const std::pair<journal::JournalRow, std::string> cases[] = {
        {benchRow("7", Setup::Variance, seventh.varianceGains[0], 25), ""},
        {benchRow("7", Setup::Variance, 0.123, 25), outside},
        {benchRow("7", Setup::Detection, 0.123, 4999), outside},
        {benchRow("", Setup::Variance, 0.123, 25), ""},
        // The variant read as any whole-number cell, as a spreadsheet may write it.
        {benchRow("7,0", Setup::Variance, seventh.varianceGains[0], 25), ""},
        {benchRow("+7", Setup::Variance, 0.123, 25), outside},
        {benchRow("7.0", Setup::Variance, 0.123, 25), outside},
        {benchRow("7E+00", Setup::Variance, 0.123, 25), outside},
        {benchRow("100", Setup::Variance, 0.123, 25),
         "внимание: варианта 100 нет (номера от 1 до 99), K и H не сверены с заданиями"},
        {benchRow("0", Setup::Variance, 0.123, 25),
         "внимание: варианта 0 нет (номера от 1 до 99), K и H не сверены с заданиями"},
        {benchRow("7x", Setup::Variance, 0.123, 25),
         "внимание: вариант «7x» не читается как номер, K и H не сверены с заданиями"},
        {benchRow("7,5", Setup::Variance, 0.123, 25),
         "внимание: вариант «7,5» не читается как номер, K и H не сверены с заданиями"},
    };
    // Each row must give exactly its note, an empty one included.
    for (const auto& [row, note] : cases)
        EXPECT_EQ(journal::variantNote(row), note) << row.variant;
    // A series row of variant 7 gets no note, even with default readings.
    journal::JournalRow series;
    series.variant = "7";
    series.replay = journal::SeriesRow{};
    EXPECT_EQ(journal::variantNote(series), "");
    // A matching verdict that carries only the variant note has that note as its whole detail.
    journal::Verdict verdict;
    verdict.outcome = journal::Outcome::Match;
    verdict.variantNote = journal::variantNote(cases[1].first);
    EXPECT_EQ(journal::verdictDetail(verdict), outside);
}
