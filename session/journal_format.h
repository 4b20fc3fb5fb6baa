// The journal's table, once: its columns (key, title with unit, what fills the cell), the text of
// each row's cells, and the three ways the table leaves the program: the CSV file for a
// Russian-locale spreadsheet, the clipboard's tab-separated table and the commands that replay
// the session.
#pragma once

#include "session.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace session {

// The columns in the order of the journal's table and file; their numbers address the table's
// columns.
enum Column : int {
    Number,
    Time,
    Setup,
    Gain,
    Threshold,
    Recorder,
    Trials,
    Counter,
    Estimate,
    EstimateLow,
    EstimateHigh,
    ProbabilityTheory,
    ReadingTheory,
    ReadingLow,
    ReadingHigh,
    Agreement,
    Seed,
    Position,
    SeriesTotal,
    Command,
    Student,
    Group,
    Variant,
    ColumnCount
};
inline constexpr int kColumnCount = ColumnCount;

struct JournalColumn {
    Column key;
    // The window's header, in two lines where it has a line break.
    std::string_view header;
    std::string_view toolTip;
};

// The columns in the order of the journal's table and file.
std::span<const JournalColumn, kColumnCount> journalColumns();

// The column's title in one line, as the file's header and the clipboard's table have it.
std::string columnTitle(Column column);

// The text of each cell of the entry's row, as the window shows it: readings as the displays
// show them, K and H exactly with the decimal comma, the theory beside the reading.
std::vector<std::string> rowCells(const Session& session, const Entry& entry);

// The cells of a row as a file or the clipboard's table holds them: what the student typed can
// never turn into a formula there.
std::vector<std::string> sheetCells(std::vector<std::string> cells);

// The header and all shown rows as a CSV file for a Russian-locale spreadsheet: UTF-8 with a
// byte-order mark, semicolons between fields, decimal commas, CRLF line ends.
std::string journalCsv(const Session& session);
// The same file from the shown rows' cells as rowCells wrote them.
std::string journalCsv(std::span<const std::vector<std::string>> rows);

// The header and the given shown rows (indexes from the first shown one, in order, each once),
// tab-separated, one line each, with decimal commas: what a spreadsheet pastes as a table.
std::string journalTsv(const Session& session, std::vector<std::size_t> rows);

// The command of the tool that replays one entry alone: `detector-measure --seed S --position P
// SETUP@K@H`, or the series command of a run.
std::string entryCommand(const Session& session, const Entry& entry);

// The series command of the tool that prints a run's table.
std::string seriesCommand(const Series& series);

// The commands that replay the whole session, one a line: `detector-measure --seed N SETUP@K@H
// ...` with every bench measurement in order, then each series command in the order they were
// made. K and H are written so that the tool reads back the very doubles the model ran with. A
// comment line first names the student, when one is set.
std::string replayCommands(const Session& session);

} // namespace session
