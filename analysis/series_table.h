// A series as a table of numbers: each column's key and kind, each row's values; and the cells'
// texts as CSV and JSON write them, which read back to the same values.
#pragma once

#include "series.h"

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
SeriesTable rocTable(const std::vector<RocRow>& rows);

// A cell as CSV and JSON write it: a count as a whole number, any other value as the shortest
// text that reads back as the same double.
std::string cellText(const SeriesTable& table, std::size_t row, std::size_t column);

// RFC 4180 records, each ending in CRLF: the header of keys, and one row. No cell holds a comma,
// quote or line break, so none is quoted.
std::string csvHeader(const SeriesTable& table);
std::string csvRecord(const SeriesTable& table, std::size_t row);

} // namespace detector::analysis
