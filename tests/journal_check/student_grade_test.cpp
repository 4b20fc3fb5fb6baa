// The teacher's line for each journal: the verdict over small journals written by the program's
// own writer and then edited, cut, reordered, copied under another name and seed, or saved by a
// spreadsheet as a workbook; the tasks counted; and the grade sheet's bytes.
#include "analysis/variants.h"
#include "journal_check/grade_sheet.h"
#include "journal_check/handed_in_file.h"
#include "journal_check/journal_replay.h"
#include "journal_check/journal_rows.h"
#include "journal_check/workbook_file.h"
#include "model/detector_model.h"
#include "model/generator_jump.h"
#include "model/generator_position.h"
#include "session/journal_format.h"

#include "fixture_file.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using detector::Setup;
using journal::GradeKind;

// A session of variant 1 made on the model as the bench makes it: each measurement where the one
// before it ended.
struct Made {
    // Gain and threshold go to detector::measure as the setup's pair, in that order, and are
    // written into the measurement as given.
    Setup setup;
    double gain;
    double threshold;
};

// Rows are numbered from 1 in the order given and all share group ФР-21, variant 1 and time
// 10:00:00. With the default start of 0, the first row sits where the seed leaves the generator,
// so the journal reads as one unbroken session.
session::Session madeSession(std::uint32_t seed, const std::string& student,
                             const std::vector<Made>& made, std::uint64_t start = 0) {
    session::Session s;
    s.seed = seed;
    s.student = student;
    s.group = "ФР-21";
    s.variant = 1;
    detector::DetectorModel model(seed);
    std::uint64_t position = start;
    for (const Made& m : made) {
        // Each measurement starts from the position recorded for its row, so replaying a row from
        // the seed and its position reaches the same reading.
        detector::startAt(model, seed, position);
        const detector::Reading reading = detector::measure(model, m.setup, {m.gain, m.threshold});
        s.entries.push_back(
            {static_cast<int>(s.entries.size()) + 1, "10:00:00",
             detector::Measurement{m.setup, m.gain, m.threshold, reading, position}});
        // The position advances only after the entry is pushed, so each row records where it
        // started. The next row starts exactly where this one ended, which is what the grader
        // expects of rows from one session.
        position += detector::measurementSteps(model, m.setup);
    }
    return s;
}

// Task 3 of variant 1 half done: Pпо at each of its K at the Neyman–Pearson threshold.
std::vector<Made> halfOfTaskThree() {
    // One Detection measurement for each gain of variant 1, each at the threshold for a
    // false-alarm probability of 0.01; the test below expects this to count as 5 of 10 for task 3.
    std::vector<Made> made;
    const detector::analysis::Variant variant = *detector::analysis::findVariant(1);
    for (const double k : variant.detectionGains)
        made.push_back({Setup::Detection, k, detector::analysis::neymanPearsonThreshold(k, 0.01)});
    return made;
}

// The steps from one generator state to another: the generator is one cycle through all 2^64
// states, and a jump of 2^i steps moves bit i of the state without touching the bits below it.
std::uint64_t distance(std::uint64_t from, std::uint64_t to) {
    // Bits are settled from the lowest up. After bit i is handled, bits 0..i of from equal those
    // of to, and later jumps of 2^(i+1) or more leave them alone. Example: states that differ only
    // in bit 0 give one jump of 1 and steps = 1. The sum is taken modulo 2^64.
    std::uint64_t steps = 0;
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint64_t step = std::uint64_t{1} << bit;
        if ((from ^ to) & step) {
            from = detector::fast::generatorJump(step).apply(from);
            steps |= step;
        }
    }
    return steps;
}

// The generator state at position 0 of a session with this seed.
std::uint64_t seedState(std::uint32_t seed) {
    detector::NoiseSource noise;
    noise.RandomSeed(seed);
    return noise.state();
}

// The same session disguised: another student, another seed, every position moved on so that
// each row starts from the very same generator state and replays to the same readings.
session::Session disguised(session::Session s, std::uint32_t seed, const std::string& student) {
    // shift counts the steps from the new seed's start to the old seed's start. A row at position
    // p under the new seed therefore reaches the state that p reached under the old one. The
    // unsigned addition wraps modulo 2^64, as the generator's cycle does.
    const std::uint64_t shift = distance(seedState(seed), seedState(s.seed));
    s.seed = seed;
    s.student = student;
    for (session::Entry& entry : s.entries)
        std::get<detector::Measurement>(entry.made).position += shift;
    return s;
}

// The journal's CSV lines, header first; edits work on them and join them back.
std::vector<std::string> lines(const std::string& csv) {
    // Splits on CRLF and drops each terminator. The journal ends its last line with CRLF, so no
    // empty entry is added after it, and joined puts the text back byte for byte.
    std::vector<std::string> result;
    for (std::size_t at = 0; at < csv.size();) {
        const std::size_t end = csv.find("\r\n", at);
        result.push_back(csv.substr(at, end - at));
        at = end + 2;
    }
    return result;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The line with one cell replaced.
std::string withCell(const std::string& line, session::Column column, const std::string& cell) {
    // Cells split on every ';', so empty cells keep their place and the Column value indexes them
    // directly.
    std::vector<std::string> cells;
    for (std::size_t at = 0;;) {
        const std::size_t end = line.find(';', at);
        cells.push_back(line.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // Only the chosen cell changes; the others are rejoined in the same order with ';' between
    // them.
    cells[static_cast<std::size_t>(column)] = cell;
    std::string text;
    for (const std::string& c : cells)
        text += (text.empty() ? "" : ";") + c;
    return text;
}

std::string editedCsv(const session::Session& s,
                      const std::function<void(std::vector<std::string>&)>& edit) {
    // Index 0 is the header, so l[2] in the cases below is the row numbered 2 and l[1] is row 1.
    std::vector<std::string> all = lines(session::journalCsv(s));
    edit(all);
    return joined(all);
}

journal::CheckedFile checked(const std::string& name, const std::string& bytes) {
    // A file that cannot be read is reported against its name, and the test goes on to take the
    // journal from the result.
    auto read = journal::readJournal(bytes);
    if (auto* problem = std::get_if<journal::FileProblem>(&read))
        ADD_FAILURE() << name << ": " << problem->reason;
    journal::CheckedFile file{name, std::get<journal::JournalFile>(std::move(read)), {}};
    // Every row is replayed with default settings, and its verdict is kept in the row's order. The
    // callback returns true for each row.
    journal::replayRows(file.journal.rows, {}, [&](std::size_t, const journal::Verdict& v) {
        file.verdicts.push_back(v);
        return true;
    });
    return file;
}

struct GradeCase {
    const char* name;
    // Only the first file's grade is checked; the later files are there so the grader has other
    // journals to compare it with.
    std::vector<std::pair<std::string, std::string>> files; // name, bytes; the first is judged
    GradeKind kind;
    std::string verdict; // the first file's verdict, whole
};

TEST(StudentGrade, EachJournalGetsOneVerdictInPlainWords) {
    // Five rows: one variance, three false-alarm rows and one detection row. The cases below edit,
    // cut or copy these.
    const session::Session honest = madeSession(1797087786, "Иванов Иван",
                                                {{Setup::Variance, 0.6, 25},
                                                 {Setup::FalseAlarm, 2.8, 28},
                                                 {Setup::FalseAlarm, 2.8, 35},
                                                 {Setup::Detection, 3.5, 81.4},
                                                 {Setup::FalseAlarm, 3.5, 81.4}});
    const std::string genuine = session::journalCsv(honest);
    const GradeCase cases[] = {
        {"genuine", {{"ivanov.csv", genuine}}, GradeKind::Genuine, "подлинный"},
        {"a counter edited",
         {{"ivanov.csv",
           editedCsv(honest, [](auto& l) { l[2] = withCell(l[2], session::Counter, "999"); })}},
         GradeKind::Edited,
         "изменена строка № 2 (счётчик)"},
        // The estimate 0,05 with «Согласие» «да» over a counter that says otherwise.
        {"the estimate and «Согласие» edited",
         {{"ivanov.csv", editedCsv(honest,
                                   [](auto& l) {
                                       // The estimate and the agreement cell change together, and
                                       // the verdict names both columns of row 3 in one line.
                                       l[3] = withCell(l[3], session::Estimate, "0,05");
                                       l[3] = withCell(l[3], session::Agreement, "нет");
                                   })}},
         GradeKind::Edited,
         "изменена строка № 3 (Оценка P, Согласие)"},
        {"an estimate written coarser than the journal writes it",
         {{"ivanov.csv",
           editedCsv(honest, [](auto& l) { l[3] = withCell(l[3], session::Estimate, "0E+9"); })}},
         GradeKind::Edited,
         "изменена строка № 3 (Оценка P)"},
        {"the command replaced",
         {{"ivanov.csv", editedCsv(honest,
                                   [](auto& l) {
                                       // A different command alone is enough for row 1 to be
                                       // called edited.
                                       l[1] = withCell(l[1], session::Command,
                                                       "detector-measure --seed 1 variance@1@25");
                                   })}},
         GradeKind::Edited,
         "изменена строка № 1 (Команда проверки)"},
        {"two rows deleted",
         {{"ivanov.csv",
           editedCsv(honest, [](auto& l) { l.erase(l.begin() + 2, l.begin() + 4); })}},
         GradeKind::Deleted,
         "удалены строки между № 1 и № 4"},
        {"two rows deleted and the rest renumbered",
         {{"ivanov.csv", editedCsv(honest,
                                   [](auto& l) {
                                       // l[2] and l[3] are rows 2 and 3. Renumbering rows 4 and 5
                                       // as 2 and 3 hides the gap in numbers, but the verdict
                                       // still reports a deletion, placed between № 1 and № 2 as
                                       // the rows are now numbered.
                                       l.erase(l.begin() + 2, l.begin() + 4);
                                       l[2] = withCell(l[2], session::Number, "2");
                                       l[3] = withCell(l[3], session::Number, "3");
                                   })}},
         GradeKind::Deleted,
         "удалены строки между № 1 и № 2"},
        {"its first rows cleared in the window",
         {{"ivanov.csv",
           [&] {
               // A session whose window starts showing at row 2 is still graded genuine, unlike
               // the hand deletion in the next case.
               session::Session cleared = honest;
               cleared.firstShown = 2;
               return session::journalCsv(cleared);
           }()}},
         GradeKind::Genuine,
         "подлинный"},
        {"its first rows deleted and the rest renumbered from 1",
         {{"ivanov.csv", editedCsv(honest,
                                   [](auto& l) {
                                       // Rows 1 and 2 are removed and the remaining three are
                                       // renumbered 1 to 3, so the gap shows only before the new
                                       // first row.
                                       l.erase(l.begin() + 1, l.begin() + 3);
                                       for (std::size_t i = 1; i < l.size(); ++i)
                                           l[i] =
                                               withCell(l[i], session::Number, std::to_string(i));
                                   })}},
         GradeKind::Deleted,
         "удалены строки перед № 1"},
        {"rows reordered",
         {{"ivanov.csv", editedCsv(honest, [](auto& l) { std::swap(l[2], l[3]); })}},
         GradeKind::NotOneSession,
         "позиции не из одного сеанса: строка № 2 стоит после № 3"},
        {"a first row at a position no session reaches",
         {{"ivanov.csv",
           session::journalCsv(madeSession(7, "Иванов Иван", {{Setup::Variance, 0.6, 25}},
                                           11748334571553208069u))}},
         GradeKind::NotOneSession,
         "позиции не из одного сеанса: положение генератора 11748334571553208069 первой строки "
         "№ 1 не достигается измерениями сеанса"},
        {"a row without its seed",
         {{"ivanov.csv",
           editedCsv(honest, [](auto& l) { l[2] = withCell(l[2], session::Seed, ""); })}},
         GradeKind::Unchecked,
         "не проверяется: строка № 2 (нет начального значения)"},
        {"a copy under another name and seed",
         {{"ivanov.csv", genuine},
          {"petrov.csv", session::journalCsv(disguised(honest, 12345, "Петров Пётр"))}},
         GradeKind::Copy,
         "копия журнала Петров Пётр (5 из 5 строк)"},
        {"copied: the copy's line names the other",
         {{"petrov.csv", session::journalCsv(disguised(honest, 12345, "Петров Пётр"))},
          {"ivanov.csv", genuine}},
         GradeKind::Copy,
         "копия журнала Иванов Иван (5 из 5 строк); позиции не из одного сеанса: положение "
         "генератора " +
             std::to_string(distance(seedState(12345), seedState(1797087786))) +
             " первой строки № 1 не достигается измерениями сеанса"},
        {"two rows of it copied into another session",
         {{"sidorov.csv",
           [&] {
               // Sidorov's own variance row comes first, followed by the first two rows of the
               // honest session moved to seed 99 and renumbered 2 and 3. The expected verdict
               // counts 2 of 3 rows copied. It also shows row 2 starting at the shift, while row 1
               // ended at 2402400.
               session::Session s = madeSession(99, "Сидоров", {{Setup::Variance, 0.6, 25}});
               session::Session copied = disguised(honest, 99, "Сидоров");
               copied.entries.resize(2);
               for (auto& e : copied.entries)
                   e.number += 1;
               s.entries.insert(s.entries.end(), copied.entries.begin(), copied.entries.end());
               return session::journalCsv(s);
           }()},
          {"ivanov.csv", genuine}},
         GradeKind::Copy,
         "копия журнала Иванов Иван (2 из 3 строк); позиции не из одного сеанса: положение "
         "генератора строки № 2 " +
             std::to_string(distance(seedState(99), seedState(1797087786))) +
             ", а строка № 1 кончилась на 2402400"},
        {"saved back by a spreadsheet: trailing zeros dropped, full stops, LF",
         {{"lab.csv", fixture("lab-session-resaved.csv")}},
         GradeKind::Genuine,
         "подлинный"},
        {"a LibreOffice workbook",
         {{"lab.xlsx", fixture("lab-session.xlsx")}},
         GradeKind::Genuine,
         "подлинный"},
        {"a LibreOffice spreadsheet",
         {{"lab.ods", fixture("lab-session.ods")}},
         GradeKind::Genuine,
         "подлинный"},
        {"one student's journal twice is told by its file",
         {{"lab.xlsx", fixture("lab-session.xlsx")}, {"lab.csv", fixture("lab-session-saved.csv")}},
         GradeKind::Copy,
         "копия журнала файла lab.csv (8 из 8 строк)"},
    };
    // Each case checks all of its files and grades them together. There must be exactly one grade
    // per file, in file order.
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<journal::CheckedFile> files;
        for (const auto& [name, bytes] : c.files)
            files.push_back(checked(name, bytes));
        const std::vector<journal::StudentGrade> grades = journal::gradeFiles(files);
        ASSERT_EQ(grades.size(), files.size());
        EXPECT_EQ(grades[0].kind, c.kind);
        EXPECT_EQ(journal::verdictText(grades[0]), c.verdict);
    }
}

TEST(StudentGrade, CountsTheTasksDoneAndTheReadingsOutsideTheirInterval) {
    // Made with halfOfTaskThree, so only task 3 has rows.
    const session::Session s = madeSession(2024, "Иванов Иван", halfOfTaskThree());
    const std::string csv = session::journalCsv(s);
    const std::vector<journal::CheckedFile> files{checked("ivanov.csv", csv)};
    const journal::StudentGrade grade = journal::gradeFiles(files)[0];
    EXPECT_EQ(grade.kind, GradeKind::Genuine);
    EXPECT_EQ(journal::tasksText(grade), "1: нет, 2: нет, 3: 5/10, 4: нет");
    std::size_t disagreeing = 0;
    // An agreement of "нет" appears as a cell between separators. The header has no such cell, so
    // this counts the rows whose reading fell outside its interval.
    for (const std::string& line : lines(csv))
        disagreeing += line.find(";нет;") != std::string::npos;
    EXPECT_EQ(grade.outsideInterval, disagreeing);
    EXPECT_EQ(grade.student, "Иванов Иван");
    EXPECT_EQ(grade.variant, "1");
}

// A folder of its own, removed with what it holds.
class GradeSheetFiles : public testing::Test {
public:
    // mkdtemp fills in the XXXXXX in place. If it fails, m_folder stays empty and nothing is
    // created.
    GradeSheetFiles() {
        std::string pattern = testing::TempDir() + "grade-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
    }
    // The folder and every file the test wrote in it are removed after each test.
    ~GradeSheetFiles() override { std::filesystem::remove_all(m_folder); }
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

private:
    std::string m_folder;
};

std::vector<journal::StudentGrade> twoGrades() {
    journal::StudentGrade genuine;
    genuine.file = "a.csv";
    genuine.student = "=Иванов"; // typed to run as a formula
    genuine.group = "ФР-21";
    genuine.variant = "1";
    // Each triple is task, done and total; the expected sheet prints them as "1: 25/25", with a
    // done count of 0 printed as "нет".
    genuine.tasks = {{{1, 25, 25}, {2, 0, 13}, {3, 5, 10}, {4, 2, 5}}};
    genuine.outsideInterval = 1;
    genuine.sha256 = std::string(64, 'a');
    // The second grade stands for a file that was never checked: its reason is the only text it
    // carries.
    return {genuine, journal::uncheckedGrade("b.txt", "файл пуст", {})};
}

TEST_F(GradeSheetFiles, TheSheetIsTheJournalsSpreadsheetFormatOrAWorkbookOfTheSameCells) {
    const std::vector<journal::StudentGrade> grades = twoGrades();
    // In the expected bytes, the student cell carries a prefix ahead of its leading "=". The
    // unchecked row has empty student, group and variant, dashes for tasks and hash, 0 outside the
    // interval, and its reason after "не проверяется:".
    const std::string expected =
        "\xEF\xBB\xBF"
        "Файл;Студент;Группа;Вариант;Задания;Вне интервала;SHA-256;Вердикт\r\n"
        "a.csv;\xE2\x81\xA0=Иванов;ФР-21;1;1: 25/25, 2: нет, 3: 5/10, 4: 2/5;1;" +
        std::string(64, 'a') +
        ";подлинный\r\n"
        "b.txt;;;;—;0;—;не проверяется: файл пуст\r\n";
    EXPECT_EQ(journal::gradeSheetCsv(grades), expected);

    // An empty string from writeGradeSheet means the sheet was written; otherwise it is the
    // message to show, as the last check expects.
    ASSERT_EQ(journal::writeGradeSheet(path("grades.csv"), grades), "");
    auto csv = journal::readHandedInFile(path("grades.csv"));
    EXPECT_EQ(std::get<std::string>(csv), expected);

    // The workbook read back by the journals' own reader holds the same cells, the count a number.
    ASSERT_EQ(journal::writeGradeSheet(path("grades.XLSX"), grades), "");
    auto bytes = journal::readHandedInFile(path("grades.XLSX"));
    auto records = journal::workbookRecords(std::get<std::string>(bytes));
    ASSERT_TRUE(std::holds_alternative<std::vector<journal::CsvRecord>>(records));
    const auto& rows = std::get<std::vector<journal::CsvRecord>>(records);
    // One header row and one row per grade.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fields, journal::gradeHeader());
    for (std::size_t i = 0; i < grades.size(); ++i)
        EXPECT_EQ(rows[i + 1].fields, journal::gradeCells(grades[i]));
    // The write leaves behind no temporary file named after the target and the process id.
    EXPECT_FALSE(std::filesystem::exists(path("grades.XLSX.tmp" + std::to_string(::getpid()))));

    EXPECT_EQ(journal::writeGradeSheet(path("no/such/folder.xlsx"), grades), "нет такой папки");
}

} // namespace
