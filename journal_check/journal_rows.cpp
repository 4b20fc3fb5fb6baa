#include "journal_rows.h"

#include "arguments/command_arguments.h"
#include "cell_numbers.h"
#include "journal_csv.h"
#include "session/journal_format.h"
#include "session/sheet_text.h"
#include "workbook_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <map>

namespace journal {
namespace {

using detector::Setup;

constexpr std::uint64_t kLargestPosition = 18446744073709551615u;

// The title of a column in one line, made once: a file's every row looks up its cells by them.
const std::string& titleOf(session::Column column) {
    static const std::array<std::string, session::kColumnCount> titles = [] {
        std::array<std::string, session::kColumnCount> all;
        for (const session::JournalColumn& c : session::journalColumns())
            all[static_cast<std::size_t>(c.key)] = session::columnTitle(c.key);
        return all;
    }();
    return titles[static_cast<std::size_t>(column)];
}

// Every column title of the journal, for finding the header and its separator.
const std::vector<std::string>& journalTitles() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> titles;
        for (const session::JournalColumn& column : session::journalColumns())
            titles.push_back(titleOf(column.key));
        return titles;
    }();
    return all;
}

// What a file that is neither a journal nor a workbook is told.
constexpr std::string_view kReadFormats = "; журналы читаются из файлов CSV, XLSX и ODS";

// «text», as messages quote a cell.
std::string quoted(std::string_view text) {
    return "«" + std::string(text) + "»";
}

// Whether a whole number, rounded to the cell's last digit, is the cell: a spreadsheet writes a
// whole number above 2^53 as 9,22337203685478E+018.
bool roundsToCell(std::uint64_t whole, std::string_view cell) {
    const std::optional<Digits> shown = cellDigits(cell);
    return shown && sameNumber(roundedTo(exactDigits(whole), shown->lastPlace), *shown);
}

// The command's words, whitespace between them.
std::vector<std::string> commandWords(std::string_view command) {
    std::vector<std::string> words;
    const std::string squeezed = squeezedSpaces(command);
    for (std::string_view word : arguments::splitFields(squeezed, ' '))
        if (!word.empty())
            words.emplace_back(word);
    return words;
}

bool isToolName(std::string_view word) {
    return word == "detector-measure" || word.ends_with("/detector-measure");
}

// The value of an option of the command's words ("--seed N" or "--seed=N"), if it has one.
std::optional<std::string> optionValue(const std::vector<std::string>& words,
                                       std::string_view option) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == option && i + 1 < words.size())
            return words[i + 1];
        if (words[i].starts_with(std::string(option) + "="))
            return words[i].substr(option.size() + 1);
    }
    return std::nullopt;
}

// The columns of a journal by their titles, whitespace made single spaces.
using Columns = std::map<std::string, std::size_t, std::less<>>;

// A row's cells by their column titles.
class RowCells {
public:
    RowCells(const Columns& columns, const std::vector<std::string>& record)
        : m_columns(columns), m_record(record) {}

    std::string operator[](std::string_view title) const {
        const auto column = m_columns.find(title);
        if (column == m_columns.end() || column->second >= m_record.size())
            return {};
        return squeezedSpaces(m_record[column->second]);
    }

private:
    const Columns& m_columns;
    const std::vector<std::string>& m_record;
};

// A row that cannot be replayed, and why.
struct RowProblem {
    std::string reason;
};

// A whole-number cell, or else the command's value of the option where the cell is that value
// rounded by a spreadsheet.
std::uint64_t wholeCell(const RowCells& cells, std::string_view column, std::string_view what,
                        std::uint64_t limit, std::string_view option) {
    const std::string cell = cells[column];
    if (cell.empty())
        throw RowProblem{"нет " + std::string(what)};
    if (const auto whole = cellWhole(cell, limit))
        return *whole;
    if (const auto text = optionValue(commandWords(cells[titleOf(session::Command)]), option))
        if (const auto whole = arguments::parseWhole(*text, limit);
            whole && roundsToCell(*whole, cell))
            return *whole;
    throw RowProblem{"недопустимое значение " + quoted(cell) + " в столбце " + quoted(column)};
}

double numberCell(const RowCells& cells, std::string_view title, double low, double high) {
    const std::string cell = cells[title];
    if (cell.empty())
        throw RowProblem{"нет значения в столбце " + quoted(title)};
    const std::optional<double> value = cellNumber(cell);
    if (!value || *value < low || *value > high)
        throw RowProblem{"недопустимое значение " + quoted(cell) + " в столбце " + quoted(title)};
    return *value;
}

ShownValue shownCell(const RowCells& cells, std::string_view title) {
    const std::string cell = cells[title];
    if (cell.empty())
        throw RowProblem{"нет показания в столбце " + quoted(title)};
    const std::optional<Digits> digits = cellDigits(cell);
    if (!digits)
        throw RowProblem{"недопустимое показание " + quoted(cell) + " в столбце " + quoted(title)};
    return {cell, *digits};
}

BenchRow benchRow(const RowCells& cells, Setup setup) {
    BenchRow row;
    row.measurement.setup = setup;
    row.measurement.position = wholeCell(cells, titleOf(session::Position), "положения генератора",
                                         kLargestPosition, "--position");
    row.measurement.gain = numberCell(cells, titleOf(session::Gain), 0, 1000);
    row.measurement.threshold = numberCell(cells, titleOf(session::Threshold), 0, 5000);
    row.recorder = shownCell(cells, titleOf(session::Recorder));
    row.trials = shownCell(cells, titleOf(session::Trials));
    row.counter = shownCell(cells, titleOf(session::Counter));
    return row;
}

SeriesRow seriesRow(const RowCells& cells) {
    SeriesRow row;
    row.command = cells[titleOf(session::Command)];
    if (row.command.empty())
        throw RowProblem{"нет команды проверки"};
    std::vector<std::string> words = commandWords(row.command);
    if (words.size() < 2 || !isToolName(words[0]) || words[1] != "series")
        throw RowProblem{"команда проверки " + quoted(row.command) +
                         " не вида «detector-measure series …»"};
    row.words.assign(words.begin() + 2, words.end());
    if (!optionValue(row.words, "--seed"))
        throw RowProblem{"в команде проверки нет начального значения (--seed)"};
    row.totalText = cells[titleOf(session::SeriesTotal)];
    if (row.totalText.empty())
        throw RowProblem{"нет итога серии"};
    const auto total = cellWhole(row.totalText, INT64_MAX);
    if (!total)
        throw RowProblem{"недопустимое значение " + quoted(row.totalText) + " в столбце " +
                         quoted(titleOf(session::SeriesTotal))};
    row.total = static_cast<std::int64_t>(*total);
    return row;
}

void fillReplay(JournalRow& row, const RowCells& cells) {
    const std::string setup = cells[titleOf(session::Setup)];
    if (setup.empty())
        throw RowProblem{"нет установки"};
    row.seed = static_cast<std::uint32_t>(wholeCell(
        cells, titleOf(session::Seed), "начального значения", detector::kLargestSeed, "--seed"));
    // Bench rows name their setup by its title in the setup list.
    for (const Setup bench : detector::kSetupList)
        if (detector::setupTitle(bench) == setup) {
            row.replay = benchRow(cells, bench);
            return;
        }
    if (const auto kind = session::seriesKindByTitle(setup)) {
        SeriesRow series = seriesRow(cells);
        series.kind = *kind;
        row.replay = std::move(series);
        return;
    }
    throw RowProblem{"неизвестная установка " + quoted(setup)};
}

// The «Время» cell as a time of day. A spreadsheet that read «10:00:00» as a time stores it as the
// fraction of a day it is (0,416666…), and a workbook gives that number back.
std::string timeOfDay(const std::string& cell) {
    const std::optional<double> day =
        cell.find(':') == std::string::npos ? cellNumber(cell) : std::nullopt;
    if (!day || !(*day >= 0.0 && *day < 1.0))
        return cell;
    const auto seconds = static_cast<int>(std::lround(*day * 86400.0)) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

JournalRow journalRow(const RowCells& cells, std::size_t line) {
    JournalRow row;
    row.line = line;
    row.number = cells[titleOf(session::Number)];
    row.time = timeOfDay(cells[titleOf(session::Time)]);
    row.student = typedText(cells[titleOf(session::Student)]);
    row.group = typedText(cells[titleOf(session::Group)]);
    row.variant = typedText(cells[titleOf(session::Variant)]);
    for (const session::JournalColumn& column : session::journalColumns())
        row.cells[static_cast<std::size_t>(column.key)] = cells[titleOf(column.key)];
    try {
        fillReplay(row, cells);
    } catch (const RowProblem& problem) {
        row.replay = std::monostate{};
        row.problem = problem.reason;
    }
    return row;
}

// Whether a spreadsheet would run the cell as a formula: it starts as one would, and is not a
// number with its sign («-5», «+7»).
bool runsAsFormula(std::string_view cell) {
    return startsLikeFormula(cell) &&
           !((cell.front() == '+' || cell.front() == '-') && cellNumber(cell));
}

// Counts the record's cells that would run as formulas, and names the first of them.
void findFormulaCells(const CsvRecord& record, const std::vector<std::string>& header,
                      JournalFile& file) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (!runsAsFormula(record.fields[i]))
            continue;
        if (++file.formulaCellCount > kNamedFormulaCells)
            continue;
        const std::string title = i < header.size() ? squeezedSpaces(header[i]) : "";
        const auto& titles = journalTitles();
        const bool known = std::find(titles.begin(), titles.end(), title) != titles.end();
        file.formulaCells.push_back(
            {record.line, known ? quoted(title) : "столбец " + std::to_string(i + 1)});
    }
}

std::string tooWide(const CsvRecord& record) {
    return "в строке " + std::to_string(record.line) + " больше " + std::to_string(kMostFields) +
           " полей, это не журнал";
}

// The header's columns by their titles, or why it is no journal's header.
std::variant<Columns, FileProblem> headerColumns(const CsvRecord& header) {
    if (header.tooWide)
        return FileProblem{tooWide(header)};
    Columns columns;
    for (std::size_t i = 0; i < header.fields.size(); ++i)
        columns.emplace(squeezedSpaces(header.fields[i]), i);
    std::vector<std::string> missing;
    for (const std::string_view title : {titleOf(session::Setup), titleOf(session::Seed)})
        if (!columns.contains(title))
            missing.push_back(quoted(title));
    if (missing.size() == 1)
        return FileProblem{"не журнал: в заголовке нет столбца " + missing[0] +
                           std::string(kReadFormats)};
    if (!missing.empty())
        return FileProblem{"не журнал: в заголовке нет столбцов " + missing[0] + ", " + missing[1] +
                           std::string(kReadFormats)};
    return columns;
}

// Each distinct non-empty text among the rows' in order, joined by " / ".
std::string distinctTexts(const std::vector<JournalRow>& rows, std::string JournalRow::*field) {
    std::vector<std::string> seen;
    for (const JournalRow& row : rows)
        if (!(row.*field).empty() && std::find(seen.begin(), seen.end(), row.*field) == seen.end())
            seen.push_back(row.*field);
    std::string joined;
    for (const std::string& text : seen)
        joined += (joined.empty() ? "" : " / ") + text;
    return joined;
}

} // namespace

namespace {

// The journal whose records `next` gives one at a time, the header first.
template <typename Next> std::variant<JournalFile, FileProblem> journalOfRecords(Next next) {
    CsvRecord record;
    // Separators and quotes with nothing between them hold no header either.
    if (!next(record))
        return FileProblem{"файл пуст"};
    const std::vector<std::string> header = record.fields;
    auto columns = headerColumns(record);
    if (const auto* problem = std::get_if<FileProblem>(&columns))
        return *problem;
    JournalFile file;
    findFormulaCells(record, header, file);
    while (next(record)) {
        if (record.tooWide)
            return FileProblem{tooWide(record)};
        if (file.rows.size() == kMostRows)
            return FileProblem{"в файле больше " + std::to_string(kMostRows) +
                               " строк, это не журнал одного сеанса"};
        findFormulaCells(record, header, file);
        file.rows.push_back(
            journalRow(RowCells(std::get<Columns>(columns), record.fields), record.line));
    }
    file.student = distinctTexts(file.rows, &JournalRow::student);
    file.group = distinctTexts(file.rows, &JournalRow::group);
    file.variant = distinctTexts(file.rows, &JournalRow::variant);
    return file;
}

std::variant<JournalFile, FileProblem> workbookJournal(std::string_view bytes) {
    auto records = workbookRecords(bytes);
    if (const auto* problem = std::get_if<CsvProblem>(&records))
        return FileProblem{problem->reason + std::string(kReadFormats)};
    std::vector<CsvRecord>& all = std::get<std::vector<CsvRecord>>(records);
    std::size_t at = 0;
    return journalOfRecords([&](CsvRecord& record) {
        if (at == all.size())
            return false;
        record = std::move(all[at++]);
        return true;
    });
}

} // namespace

std::variant<JournalFile, FileProblem> readJournal(std::string_view bytes) {
    if (isZipArchive(bytes))
        return workbookJournal(bytes);
    const std::vector<std::string_view> titles(journalTitles().begin(), journalTitles().end());
    const auto text = csvText(bytes, titles);
    if (const auto* problem = std::get_if<CsvProblem>(&text))
        return FileProblem{problem->reason +
                           (problem->reason == "файл пуст" ? "" : std::string(kReadFormats))};
    CsvReader reader(std::get<CsvText>(text).text, std::get<CsvText>(text).separator);
    return journalOfRecords([&](CsvRecord& record) { return reader.next(record); });
}

} // namespace journal
