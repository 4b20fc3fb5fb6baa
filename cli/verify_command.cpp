/*
 * Checks handed-in journals by replaying their rows, then grades each student and reports as text
 * or as one JSON record per line. Each given name becomes inputs, a folder one per journal. Each
 * input is read and replayed into verdicts, or its problem is reported at once. Grades are made
 * over all checked files together and put back in input order, so an unreadable input keeps its
 * place. Output then runs: the students' table or records, each file's details, cross-file
 * warnings, then the optional grade sheet.
 */
#include "verify_command.h"

#include "arguments/command_arguments.h"
#include "journal_check/grade_sheet.h"
#include "journal_check/handed_in_file.h"
#include "journal_check/journal_replay.h"
#include "model/measure_path.h"
#include "model/ordered_pieces.h"
#include "record_output.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace cli {
namespace {

using arguments::quotedArgument;
using arguments::UsageError;
using journal::CheckedFile;
using journal::Outcome;
using journal::StudentGrade;
using journal::Verdict;

// Settings of one verify run; parseVerifyArguments fills threads, which replaySettings later reads
// without a check.
struct VerifyOptions {
    bool json = false;
    bool help = false;
    bool everyRow = false;            // --rows: the rows that match are shown too
    std::optional<std::string> sheet; // --sheet FILE
    std::optional<unsigned> threads;
    // Passed to the reading of each file; --budget takes any value from 1 up to the largest 64-bit
    // count.
    std::uint64_t budget = journal::kDefaultWorkBudget;
    std::vector<std::string> files;
};

VerifyOptions parseVerifyArguments(const std::vector<std::string_view>& args) {
    VerifyOptions options;
    // After a bare "--" every argument is a file name, even one that starts with a dash such as
    // "--help".
    bool onlyFiles = false;
    for (arguments::ArgumentList list(args); list.next();) {
        const std::string_view arg = list.name();
        // Flags are tried before valued options. An argument starting with a dash that matches
        // none is a usage error, while a lone "-" falls through and is taken as a file name.
        if (onlyFiles)
            options.files.emplace_back(list.argument());
        else if (list.isFlag("--"))
            onlyFiles = true;
        else if (list.isFlag("--help"))
            options.help = true;
        else if (list.isFlag("--json"))
            options.json = true;
        else if (list.isFlag("--rows"))
            options.everyRow = true;
        else if (arg == "--sheet")
            options.sheet = std::string(list.value());
        else if (arg == "--threads")
            options.threads = arguments::threadsValue(arg, list.value());
        else if (arg == "--budget")
            options.budget = arguments::wholeInRange(arg, list.value(), 1, UINT64_MAX);
        else if (arg.starts_with("-") && arg.size() > 1)
            throw UsageError{"verify: неизвестный параметр " + quotedArgument(list.argument())};
        else
            options.files.emplace_back(arg);
    }
    // Files are required only when help is not asked for, so "verify --help" alone is accepted.
    if (!options.help && options.files.empty())
        throw UsageError{"verify: не указан ни один файл журнала или папка"};
    // The thread count comes from --threads first, then the environment, then the hardware's
    // count.
    if (!options.threads)
        options.threads = arguments::threadsFromEnvironment().value_or(detector::hardwareThreads());
    return options;
}

// Wraps the text returned by arguments::jsonText in double quotes to give a JSON string value.
std::string jsonString(std::string_view text) {
    std::string json = "\"";
    json += arguments::jsonText(text);
    return json += '"';
}

// A line of the text output: what it shows of a handed-in file (names, cells) may hold control
// characters, which reach the terminal only as escapes.
std::string textLine(std::string_view text) {
    return arguments::shownText(text) + "\n";
}

// Unchecked, and any value outside the three named ones, gives "unchecked".
std::string_view outcomeKey(Outcome outcome) {
    switch (outcome) {
    case Outcome::Match:
        return "match";
    case Outcome::Mismatch:
        return "mismatch";
    case Outcome::Unchecked:
        break;
    }
    return "unchecked";
}

// In JSON a "row" record whose optional keys appear only when they apply; in text an indented line
// naming the row's number and its line in the file.
std::string rowLine(const VerifyOptions& options, const std::string& name,
                    const journal::JournalRow& row, const Verdict& verdict) {
    if (options.json) {
        std::string line = "{\"type\":\"row\",\"file\":" + jsonString(name) +
                           ",\"line\":" + std::to_string(row.line) +
                           ",\"number\":" + jsonString(row.number) + ",\"verdict\":\"" +
                           std::string(outcomeKey(verdict.outcome)) + "\"";
        // A reason is written only for an unchecked row, and each warning only when its note is
        // non-empty.
        if (verdict.outcome == Outcome::Unchecked)
            line += ",\"reason\":" + jsonString(verdict.reason);
        if (!verdict.precisionNote.empty())
            line += ",\"precision_warning\":" + jsonString(verdict.precisionNote);
        if (!verdict.variantNote.empty())
            line += ",\"variant_warning\":" + jsonString(verdict.variantNote);
        // Differences go out only for a mismatch, each with what differs and its journal and
        // replay values.
        if (verdict.outcome == Outcome::Mismatch) {
            line += ",\"differences\":[";
            for (std::size_t i = 0; i < verdict.differences.size(); ++i) {
                const journal::Difference& d = verdict.differences[i];
                line += std::string(i ? "," : "") + "{\"what\":" + jsonString(d.what) +
                        ",\"journal\":" + jsonString(d.journal) +
                        ",\"replay\":" + jsonString(d.replay) + "}";
            }
            line += "]";
        }
        return line + "}\n";
    }
    const std::string detail = journal::verdictDetail(verdict);
    return textLine("  № " + (row.number.empty() ? std::string("—") : row.number) + " (строка " +
                    std::to_string(row.line) +
                    "): " + std::string(journal::outcomeWord(verdict.outcome)) +
                    (detail.empty() ? "" : " — " + detail));
}

std::string summaryLine(const VerifyOptions& options, const CheckedFile& file) {
    const journal::FileCounts counts = journal::countVerdicts(file.verdicts);
    const journal::JournalFile& j = file.journal;
    if (options.json)
        return "{\"type\":\"file\",\"file\":" + jsonString(file.name) +
               ",\"student\":" + jsonString(j.student) + ",\"group\":" + jsonString(j.group) +
               ",\"variant\":" + jsonString(j.variant) +
               ",\"rows\":" + std::to_string(counts.rows) +
               ",\"checked\":" + std::to_string(counts.checked) +
               ",\"matching\":" + std::to_string(counts.matching) +
               ",\"mismatching\":" + std::to_string(counts.mismatching) +
               ",\"unchecked\":" + std::to_string(counts.unchecked) + "}\n";
    return textLine("Итог " + file.name + ": " + journal::summaryText(file));
}

// A warning about one file (named in JSON) or across files.
std::string warningLine(const VerifyOptions& options, const std::string& warning,
                        const std::string* file = nullptr) {
    // In text the file is not named, since a file's warnings follow its own details; cross-file
    // warnings pass no file and so get no "file" key in JSON.
    if (!options.json)
        return textLine("Внимание: " + warning);
    std::string line = "{\"type\":\"warning\"";
    if (file)
        line += ",\"file\":" + jsonString(*file);
    return line + ",\"text\":" + jsonString(warning) + "}\n";
}

journal::ReplaySettings replaySettings(const VerifyOptions& options) {
    journal::ReplaySettings settings;
    settings.threads = *options.threads;
    settings.path = detector::measurePathFromEnvironment();
    return settings;
}

// The rows of a file that its details show: every row with --rows (and in JSON), otherwise those
// that do not simply match: a match with a warning is shown too.
void writeFileDetails(const VerifyOptions& options, const CheckedFile& file) {
    // JSON always gets every row, as if --rows were given.
    const bool everyRow = options.everyRow || options.json;
    if (!options.json)
        writeRecord(STDOUT_FILENO, textLine("Файл " + file.name));
    // Verdict i is paired with row i, so the verdicts must follow the rows' order and be no more
    // than the rows.
    for (std::size_t i = 0; i < file.verdicts.size(); ++i)
        if (everyRow || file.verdicts[i].outcome != Outcome::Match ||
            !journal::verdictDetail(file.verdicts[i]).empty())
            writeRecord(STDOUT_FILENO,
                        rowLine(options, file.name, file.journal.rows[i], file.verdicts[i]));
    writeRecord(STDOUT_FILENO, summaryLine(options, file));
    for (const std::string& warning : journal::fileWarnings(file))
        writeRecord(STDOUT_FILENO, warningLine(options, warning, &file.name));
}

// In JSON the failure goes to standard output as a "file" record with an "error" key; in every
// mode a text line also goes to standard error.
void reportUnreadable(const VerifyOptions& options, const std::string& name,
                      const std::string& reason) {
    if (options.json)
        writeRecord(STDOUT_FILENO, "{\"type\":\"file\",\"file\":" + jsonString(name) +
                                       ",\"error\":" + jsonString(reason) + "}\n");
    writeRecord(STDERR_FILENO, textLine("detector-measure verify: " + name + ": " + reason));
}

// One name the command was given: a file, or each journal of a folder.
struct Input {
    std::string name;
    std::string problem; // why it is not checked, when it is not
};

// Turns the given names into inputs, keeping their order.
std::vector<Input> inputsOf(const std::vector<std::string>& names) {
    std::vector<Input> inputs;
    for (const std::string& name : names) {
        std::error_code error;
        // The error_code form does not throw: a missing or unreachable path counts as not a
        // directory and passes on as a file, so reading it reports the problem.
        if (!std::filesystem::is_directory(name, error)) {
            inputs.push_back({name, {}});
            continue;
        }
        const std::vector<std::string> journals = journal::journalsInFolder(name);
        // A folder with no journals still yields one input carrying its problem, so it is reported
        // and counted as unread.
        if (journals.empty())
            inputs.push_back({name, "в папке нет файлов .csv, .xlsx и .ods"});
        for (const std::string& journal : journals)
            inputs.push_back({journal, {}});
    }
    return inputs;
}

// The display width of UTF-8 text: one column a character.
std::size_t textWidth(std::string_view text) {
    // Counts the bytes that are not UTF-8 continuation bytes; for example, "Иванов" is 12 bytes
    // but 6 columns.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The students' table, its columns aligned; the last column, the verdict, runs on.
std::string gradeTable(const std::vector<StudentGrade>& grades) {
    // The header row comes first and sets the number of columns, so no row of cells may have more
    // cells than the header.
    std::vector<std::vector<std::string>> lines{journal::gradeHeader()};
    for (const StudentGrade& grade : grades)
        lines.push_back(journal::gradeCells(grade));
    // Cells are escaped before the widths are measured, so each width fits the text as it is
    // shown.
    for (auto& line : lines)
        for (std::string& cell : line)
            cell = arguments::shownText(cell);
    std::vector<std::size_t> widths(lines.front().size(), 0);
    for (const auto& line : lines)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], textWidth(line[c]));
    std::string table;
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            text += line[c];
            // Every column but the last is padded to its width plus two spaces; for example, "abc"
            // in a column 5 wide is followed by 4 spaces.
            if (c + 1 < line.size())
                text.append(widths[c] - textWidth(line[c]) + 2, ' ');
        }
        table += text + "\n";
    }
    return table;
}

// One "student" record: the grade's identity and verdict, then arrays of copies shared with other
// files, edited rows with their cells, and gaps between rows, then tasks, outside_interval and
// sha256.
std::string studentJson(const StudentGrade& grade) {
    std::string json = "{\"type\":\"student\",\"file\":" + jsonString(grade.file) +
                       ",\"student\":" + jsonString(grade.student) +
                       ",\"group\":" + jsonString(grade.group) +
                       ",\"variant\":" + jsonString(grade.variant) + ",\"verdict\":\"" +
                       std::string(journal::gradeKindKey(grade.kind)) +
                       "\",\"text\":" + jsonString(journal::verdictText(grade)) + ",\"copies\":[";
    for (std::size_t i = 0; i < grade.copies.size(); ++i) {
        const journal::CopyPair& copy = grade.copies[i];
        json += std::string(i ? "," : "") + "{\"file\":" + jsonString(copy.otherFile) +
                ",\"student\":" + jsonString(copy.otherStudent) +
                ",\"shared\":" + std::to_string(copy.shared) +
                ",\"rows\":" + std::to_string(copy.rows) + "}";
    }
    json += "],\"edited\":[";
    for (std::size_t i = 0; i < grade.edited.size(); ++i) {
        std::string cells;
        for (const std::string& cell : grade.edited[i].cells)
            cells.append(cells.empty() ? "" : ",").append(jsonString(cell));
        json += std::string(i ? "," : "") + "{\"number\":" + jsonString(grade.edited[i].number) +
                ",\"cells\":[" + cells + "]}";
    }
    json += "],\"gaps\":[";
    for (std::size_t i = 0; i < grade.gaps.size(); ++i)
        json += std::string(i ? "," : "") + "{\"before\":" + jsonString(grade.gaps[i].before) +
                ",\"after\":" + jsonString(grade.gaps[i].after) + "}";
    json += "],\"tasks\":";
    // Tasks is null when the grade holds no task list at all, and [] when it holds an empty one.
    if (grade.tasks) {
        json += "[";
        for (const auto& task : *grade.tasks)
            json += std::string(task.task > 1 ? "," : "") +
                    "{\"task\":" + std::to_string(task.task) +
                    ",\"done\":" + std::to_string(task.done) +
                    ",\"asked\":" + std::to_string(task.asked) + "}";
        json += "]";
    } else {
        json += "null";
    }
    return json + ",\"outside_interval\":" + std::to_string(grade.outsideInterval) +
           ",\"sha256\":" + jsonString(grade.sha256) + "}\n";
}

// What was made of each input in order: a checked file (by its index) or why it is not checked.
struct InputResult {
    // Index into the vector of checked files when the input was read; empty otherwise.
    std::optional<std::size_t> checked;
    std::string name;
    std::string problem;
};

// gradeFiles runs over all checked files at once, and the index lookup assumes one grade per file
// in the files' order. Each unread input gets an unchecked grade carrying its problem.
std::vector<StudentGrade> gradesInOrder(const std::vector<InputResult>& results,
                                        const std::vector<CheckedFile>& files) {
    const std::vector<StudentGrade> checked = journal::gradeFiles(files);
    std::vector<StudentGrade> grades;
    for (const InputResult& result : results)
        grades.push_back(result.checked ? checked[*result.checked]
                                        : journal::uncheckedGrade(result.name, result.problem, {}));
    return grades;
}

} // namespace

// Returns 0 when every input was read and every grade is genuine, 1 when all inputs were read but
// some grade is not genuine, and 2 when an input was unread or the grade sheet could not be
// written.
int runVerifyCommand(const std::vector<std::string_view>& args, std::string_view usage) {
    const VerifyOptions options = parseVerifyArguments(args);
    if (options.help) {
        writeRecord(STDOUT_FILENO, usage);
        return 0;
    }
    const journal::ReplaySettings settings = replaySettings(options);
    std::vector<CheckedFile> files;
    std::vector<InputResult> results;
    for (const Input& input : inputsOf(options.files)) {
        std::string problem = input.problem;
        if (problem.empty()) {
            auto read = journal::readJournalFile(input.name, settings, options.budget);
            if (auto* file = std::get_if<journal::JournalFile>(&read)) {
                // The file is pushed before the replay so that the callback can append verdicts to
                // files.back(). Nothing else is pushed during the replay, so back() stays this
                // file.
                files.push_back({input.name, std::move(*file), {}});
                journal::replayRows(files.back().journal.rows, settings,
                                    [&](std::size_t, const Verdict& v) {
                                        files.back().verdicts.push_back(v);
                                        return true;
                                    });
                results.push_back({files.size() - 1, input.name, {}});
                continue;
            }
            const auto& failed = std::get<journal::FileProblem>(read);
            // A file stopped by the work budget gets a hint to raise it with --budget.
            problem =
                failed.reason + (failed.tooMuchWork ? "; проверить его можно с --budget N" : "");
        }
        // Unread inputs are reported as they are met, before any table is written.
        reportUnreadable(options, input.name, problem);
        results.push_back({std::nullopt, input.name, problem});
    }
    const std::vector<StudentGrade> grades = gradesInOrder(results, files);
    // Text output leads with the students' table; JSON puts the student records after every file's
    // details.
    if (!options.json)
        writeRecord(STDOUT_FILENO, gradeTable(grades));
    for (const CheckedFile& file : files)
        writeFileDetails(options, file);
    if (options.json)
        for (const StudentGrade& grade : grades)
            writeRecord(STDOUT_FILENO, studentJson(grade));
    // The copies are named on the students' lines; their rows one by one only on request.
    if (options.json || options.everyRow)
        for (const std::string& warning : journal::crossFileWarnings(files))
            writeRecord(STDOUT_FILENO, warningLine(options, warning));
    // The grade sheet is written after all other output; if it fails, the command returns 2 at
    // once, whatever the other results.
    if (options.sheet)
        if (const std::string problem = journal::writeGradeSheet(*options.sheet, grades);
            !problem.empty()) {
            writeRecord(STDERR_FILENO,
                        textLine("detector-measure verify: " + *options.sheet + ": " + problem));
            return 2;
        }
    const bool allRead = std::all_of(results.begin(), results.end(),
                                     [](const InputResult& r) { return r.checked.has_value(); });
    if (!allRead)
        return 2;
    const bool allGenuine = std::all_of(grades.begin(), grades.end(), [](const StudentGrade& g) {
        return g.kind == journal::GradeKind::Genuine;
    });
    return allGenuine ? 0 : 1;
}

} // namespace cli
