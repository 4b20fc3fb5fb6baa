// A series as a table of numbers: each column's key and kind, each row's values; and the cells'
// texts as CSV and JSON write them, which read back to the same values; and the same table as a
// sheet for a Russian-locale spreadsheet.
#pragma once

#include "series.h"
#include "trial_draws.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace detector::analysis {

// What a column holds: a setting (K or H), a count of trials, or a probability.
enum class ColumnKind { Setting, Count, Probability };

struct SeriesColumn {
    std::string_view key; // the CSV header's and the JSON objects' name of the column
    ColumnKind kind;
};

struct SeriesTable {
    std::vector<SeriesColumn> columns;
    std::vector<std::vector<double>> rows; // a value for each column; counts are whole
};

SeriesTable countTable(const std::vector<CountRow>& rows);
// The rows of detections over K at a false-alarm probability held: each K's own threshold, then
// q = 10/K, then the counts as countTable has them.
SeriesTable heldFalseAlarmTable(const std::vector<CountRow>& rows);
SeriesTable rocTable(const std::vector<RocRow>& rows);

// A cell as CSV and JSON write it: a count as a whole number, any other value as the shortest
// text that reads back as the same double.
std::string cellText(const SeriesTable& table, std::size_t row, std::size_t column);

// RFC 4180 records, each ending in CRLF: the header of keys, and one row. No cell holds a comma,
// quote or line break, so none is quoted.
std::string csvHeader(const SeriesTable& table);
std::string csvRecord(const SeriesTable& table, std::size_t row);

// The sheet: what a Russian-locale spreadsheet opens as a table. UTF-8, a byte-order mark before
// the header, `;` between fields, decimal commas, CRLF line ends; a field is quoted (its quotes
// doubled) only when it holds `;`, `"`, CR or LF.
inline constexpr std::string_view kSheetStart = "\xEF\xBB\xBF";
// One record of the sheet from its fields' texts.
std::string sheetLine(const std::vector<std::string>& fields);
// A number as the sheet writes it: every digit of the double, with the decimal comma.
std::string sheetNumber(double value);

// The series' sheet: the start and the header of Russian column titles with their units, then
// one record per row with the values of the CSV (a count whole, any other value exact).
std::string sheetHeader(const SeriesTable& table, SeriesKind kind);
std::string sheetRecord(const SeriesTable& table, std::size_t row);

} // namespace detector::analysis
