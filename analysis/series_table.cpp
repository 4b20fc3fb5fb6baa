#include "series_table.h"

#include "number_text.h"

#include <cstdint>

namespace detector::analysis {

namespace {

constexpr ColumnKind kSetting = ColumnKind::Setting;
constexpr ColumnKind kCount = ColumnKind::Count;
constexpr ColumnKind kProbability = ColumnKind::Probability;

double whole(std::int64_t value) {
    return static_cast<double>(value);
}

std::string csvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + cells[i];
    return line + "\r\n";
}

} // namespace

SeriesTable countTable(const std::vector<CountRow>& rows) {
    SeriesTable table;
    table.columns = {{"gain", kSetting},     {"threshold", kSetting},    {"trials", kCount},
                     {"count", kCount},      {"estimate", kProbability}, {"low", kProbability},
                     {"high", kProbability}, {"theory", kProbability}};
    for (const auto& r : rows)
        table.rows.push_back({r.gain, r.threshold, whole(r.trials), whole(r.count), r.estimate,
                              r.low, r.high, r.theory});
    return table;
}

SeriesTable rocTable(const std::vector<RocRow>& rows) {
    SeriesTable table;
    table.columns = {
        {"gain", kSetting},         {"threshold", kSetting},      {"trials", kCount},
        {"false_alarms", kCount},   {"pfa", kProbability},        {"pfa_low", kProbability},
        {"pfa_high", kProbability}, {"pfa_theory", kProbability}, {"detections", kCount},
        {"pd", kProbability},       {"pd_low", kProbability},     {"pd_high", kProbability},
        {"pd_theory", kProbability}};
    for (const auto& r : rows)
        table.rows.push_back({r.gain, r.threshold, whole(r.trials), whole(r.falseAlarms), r.pfa,
                              r.pfaLow, r.pfaHigh, r.pfaTheory, whole(r.detections), r.pd, r.pdLow,
                              r.pdHigh, r.pdTheory});
    return table;
}

std::string cellText(const SeriesTable& table, std::size_t row, std::size_t column) {
    const double value = table.rows[row][column];
    if (table.columns[column].kind == ColumnKind::Count)
        return std::to_string(static_cast<std::int64_t>(value));
    return numbers::exactText(value);
}

std::string csvHeader(const SeriesTable& table) {
    std::vector<std::string> keys;
    for (const SeriesColumn& column : table.columns)
        keys.emplace_back(column.key);
    return csvLine(keys);
}

std::string csvRecord(const SeriesTable& table, std::size_t row) {
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < table.columns.size(); ++column)
        cells.push_back(cellText(table, row, column));
    return csvLine(cells);
}

} // namespace detector::analysis
