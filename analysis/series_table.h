// A series as a table of texts: the column keys, their Russian titles and each row's numbers
// written so that they read back to the same values; and the table as CSV.
#pragma once

#include "series.h"

#include <string>
#include <string_view>
#include <vector>

namespace detector::analysis {

struct SeriesTable {
    std::vector<std::string_view> keys;   // CSV header and JSON keys
    std::vector<std::string_view> titles; // the aligned table's headings
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> probability; // columns shown as probabilities in the aligned table
};

SeriesTable countTable(const std::vector<CountRow>& rows, bool signalOn);
SeriesTable rocTable(const std::vector<RocRow>& rows);

// RFC 4180: the header of keys, then the rows, each record ending in CRLF. No cell holds a
// comma, quote or line break, so none is quoted.
std::string csvText(const SeriesTable& table);

} // namespace detector::analysis
