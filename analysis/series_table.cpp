/*
 * Lays count and ROC rows out as tables of doubles with typed columns, then writes them two ways.
 * The CSV has column keys, commas and exact numbers. The spreadsheet text has titles with units,
 * semicolons, decimal commas and quoting, and its header begins with kSheetStart. Counts are
 * stored as doubles, and cellText prints them back as integers for both.
 */
#include "series_table.h"

#include "numbers/number_text.h"
#include "theory.h"

#include <cstdint>
#include <utility>

namespace detector::analysis {

namespace {

constexpr ColumnKind kSetting = ColumnKind::Setting;
constexpr ColumnKind kCount = ColumnKind::Count;
constexpr ColumnKind kProbability = ColumnKind::Probability;

// A count is held exactly as a double up to 2^53.
double whole(std::int64_t value) {
    return static_cast<double>(value);
}

std::string csvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? "," : "") + cells[i];
    return line + "\r\n";
}

// A column's title in the sheet: what it holds and its unit.
std::string sheetTitle(std::string_view key, SeriesKind kind) {
    static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
        {"gain", "K"},
        {"threshold", "H, мВ"},
        {"trials", "Количество опытов"},
        {"low", "P от (95 %)"},
        {"high", "P до (95 %)"},
        {"theory", "P по теории"},
        {"false_alarms", "Ложных тревог"},
        {"pfa", "Оценка Pлт"},
        {"pfa_low", "Pлт от (95 %)"},
        {"pfa_high", "Pлт до (95 %)"},
        {"pfa_theory", "Pлт по теории"},
        {"detections", "Обнаружений"},
        {"pd", "Оценка Pпо"},
        {"pd_low", "Pпо от (95 %)"},
        {"pd_high", "Pпо до (95 %)"},
        {"pd_theory", "Pпо по теории"},
        {"q", "q = 10/K"}};
    const bool detection = kind == SeriesKind::Detection;
    // The same count and estimate columns mean false alarms or detections according to the kind.
    if (key == "count")
        return detection ? "Обнаружений" : "Ложных тревог";
    if (key == "estimate")
        return detection ? "Оценка Pпо" : "Оценка Pлт";
    for (const auto& [column, title] : kTitles)
        if (column == key)
            return std::string(title);
    // A key without a title is shown as it stands.
    return std::string(key);
}

std::string sheetField(const std::string& text) {
    // A field with a semicolon, a quote or a line break is quoted, and its quotes are doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += c;
    }
    quoted += '"';
    return quoted;
}

} // namespace

std::string sheetLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ';';
        line += sheetField(fields[i]);
    }
    line += "\r\n";
    return line;
}

std::string sheetNumber(double value) {
    return numbers::withDecimalComma(numbers::exactText(value));
}

std::string sheetHeader(const SeriesTable& table, SeriesKind kind) {
    std::vector<std::string> titles;
    for (const SeriesColumn& column : table.columns)
        titles.push_back(sheetTitle(column.key, kind));
    return std::string(kSheetStart) + sheetLine(titles);
}

std::string sheetRecord(const SeriesTable& table, std::size_t row) {
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < table.columns.size(); ++column)
        cells.push_back(numbers::withDecimalComma(cellText(table, row, column)));
    return sheetLine(cells);
}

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

SeriesTable heldFalseAlarmTable(const std::vector<CountRow>& rows) {
    SeriesTable table = countTable(rows);
    // q goes in at index 2 of the columns and of every row alike, so the cells stay under their
    // titles; row i of the table comes from rows[i].
    table.columns.insert(table.columns.begin() + 2, SeriesColumn{"q", kSetting});
    for (std::size_t i = 0; i < rows.size(); ++i)
        table.rows[i].insert(table.rows[i].begin() + 2, signalToNoise(rows[i].gain));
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
    // Unlike sheetRecord, the CSV keeps the text of cellText unchanged.
    std::vector<std::string> cells;
    for (std::size_t column = 0; column < table.columns.size(); ++column)
        cells.push_back(cellText(table, row, column));
    return csvLine(cells);
}

} // namespace detector::analysis
