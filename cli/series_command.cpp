#include "series_command.h"

#include "analysis/series_table.h"
#include "analysis/trial_draws.h"
#include "analysis/value_range.h"
#include "arguments/command_arguments.h"
#include "arguments/series_arguments.h"
#include "model/measure_path.h"
#include "model/ordered_pieces.h"
#include "model/setup.h"
#include "numbers/number_text.h"
#include "record_output.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace cli {
namespace {

using arguments::SeriesFormat;
using detector::analysis::SeriesKind;
using detector::analysis::SeriesTable;

// The aligned table's heading of a column; the count of a count series is named for its kind.
std::string_view columnTitle(std::string_view key, SeriesKind kind) {
    static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
        {"gain", "K"},
        {"threshold", "H, мВ"},
        {"trials", "опытов"},
        {"estimate", "оценка"},
        {"low", "от"},
        {"high", "до"},
        {"theory", "теория"},
        {"false_alarms", "ложных тревог"},
        {"pfa", "Pлт"},
        {"pfa_low", "от"},
        {"pfa_high", "до"},
        {"pfa_theory", "теория"},
        {"detections", "обнаружений"},
        {"pd", "Pпо"},
        {"pd_low", "от"},
        {"pd_high", "до"},
        {"pd_theory", "теория"},
        {"q", "q"}};
    if (key == "count")
        return kind == SeriesKind::Detection ? "обнаружений" : "ложных тревог";
    for (const auto& [column, title] : kTitles)
        if (column == key)
            return title;
    return key;
}

// Characters, not bytes, so that Cyrillic titles align.
std::size_t displayWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A cell as a student reads it: a decimal comma, a probability to its named digits.
std::string alignedCell(detector::analysis::ColumnKind kind, double value) {
    if (kind == detector::analysis::ColumnKind::Probability)
        return numbers::probabilityText(value);
    return numbers::withDecimalComma(numbers::significantText(value, numbers::kTableDigits));
}

std::vector<std::string> titles(const SeriesTable& table, SeriesKind kind) {
    std::vector<std::string> cells;
    for (const auto& column : table.columns)
        cells.emplace_back(columnTitle(column.key, kind));
    return cells;
}

std::vector<std::string> alignedCells(const SeriesTable& table, std::size_t row) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        cells.push_back(alignedCell(table.columns[i].kind, table.rows[row][i]));
    return cells;
}

// The widths of the aligned table's columns: each as wide as its title and its widest cell.
std::vector<std::size_t> columnWidths(const SeriesTable& table, SeriesKind kind) {
    std::vector<std::size_t> widths;
    for (const std::string& title : titles(table, kind))
        widths.push_back(displayWidth(title));
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const std::vector<std::string> cells = alignedCells(table, row);
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(cells[i]));
    }
    return widths;
}

// Each cell right-aligned under its title.
std::string alignedLine(const std::vector<std::string>& cells,
                        const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += std::string(widths[i] - displayWidth(cells[i]) + (i ? 2 : 0), ' ') + cells[i];
    return line + '\n';
}

// Writes a series a record at a time: the header where the format has one, then each row. The
// aligned table needs its column widths before the first line.
class SeriesWriter {
public:
    SeriesWriter(SeriesFormat format, SeriesKind kind, std::vector<std::size_t> widths)
        : m_format(format), m_kind(kind), m_widths(std::move(widths)) {}

    void header(const SeriesTable& layout) const {
        if (m_format == SeriesFormat::Csv)
            writeRecord(STDOUT_FILENO, detector::analysis::csvHeader(layout));
        else if (m_format == SeriesFormat::Sheet)
            writeRecord(STDOUT_FILENO, detector::analysis::sheetHeader(layout, m_kind));
        else if (m_format == SeriesFormat::Table)
            writeRecord(STDOUT_FILENO, alignedLine(titles(layout, m_kind), m_widths));
    }

    void row(const SeriesTable& table, std::size_t row) const {
        switch (m_format) {
        case SeriesFormat::Csv:
            return writeRecord(STDOUT_FILENO, detector::analysis::csvRecord(table, row));
        case SeriesFormat::Sheet:
            return writeRecord(STDOUT_FILENO, detector::analysis::sheetRecord(table, row));
        case SeriesFormat::Json: {
            std::string line = "{";
            for (std::size_t i = 0; i < table.columns.size(); ++i)
                line += (i ? ",\"" : "\"") + std::string(table.columns[i].key) +
                        "\":" + detector::analysis::cellText(table, row, i);
            return writeRecord(STDOUT_FILENO, line + "}\n");
        }
        case SeriesFormat::Table:
            return writeRecord(STDOUT_FILENO, alignedLine(alignedCells(table, row), m_widths));
        }
    }

private:
    SeriesFormat m_format;
    SeriesKind m_kind;
    std::vector<std::size_t> m_widths;
};

void writeSeries(const SeriesTable& table, SeriesFormat format, SeriesKind kind) {
    const SeriesWriter writer(format, kind, columnWidths(table, kind));
    writer.header(table);
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        writer.row(table, row);
}

// The table of a series over gains: with q after H when a false-alarm probability is held.
auto gainTable(const detector::analysis::SeriesRequest& request) {
    return request.falseAlarm ? detector::analysis::heldFalseAlarmTable
                              : detector::analysis::countTable;
}

// The widest text of a probability to four digits, such as 1,234e-100.
constexpr std::size_t kWidestProbability = 10;

// A series over gains goes out a row at a time, as each gain's runs are done, so its aligned
// table takes its widths from what can be known first: every gain, the threshold, and as many
// trials and counts as there are trials; a probability may take its widest text.
std::vector<std::size_t> gainSeriesWidths(const detector::analysis::SeriesRequest& request) {
    std::vector<detector::analysis::CountRow> widest;
    const std::int64_t trials = std::int64_t{request.runs} * detector::kTrialCount;
    const std::vector<double> thresholds = detector::analysis::gainThresholds(request);
    for (std::size_t i = 0; i < request.gains.size(); ++i)
        widest.push_back({request.gains[i], thresholds[i], trials, trials, 1, 1, 1, 1});
    const SeriesTable table = gainTable(request)(widest);
    std::vector<std::size_t> widths = columnWidths(table, request.kind);
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (table.columns[i].kind == detector::analysis::ColumnKind::Probability)
            widths[i] = std::max(widths[i], kWidestProbability);
    return widths;
}

void writeGainSeries(const detector::analysis::SeriesRequest& request, SeriesFormat format) {
    const SeriesWriter writer(format, request.kind, gainSeriesWidths(request));
    const auto table = gainTable(request);
    writer.header(table({}));
    detector::analysis::drawSeries(
        request, {}, [&](const detector::analysis::CountRow& row) { writer.row(table({row}), 0); });
}

void runSeries(const arguments::SeriesArguments& options, std::string_view usage) {
    if (options.help) {
        writeRecord(STDOUT_FILENO, usage);
        return;
    }
    namespace analysis = detector::analysis;
    const analysis::SeriesRequest& request = options.request;
    if (request.overGains)
        return writeGainSeries(request, options.format);
    const analysis::SeriesRows rows = *analysis::drawSeries(request);
    if (request.kind == SeriesKind::Roc)
        return writeSeries(analysis::rocTable(rows.roc), options.format, request.kind);
    writeSeries(analysis::countTable(rows.counts), options.format, request.kind);
}

} // namespace

void runSeriesCommand(const std::vector<std::string_view>& args, std::string_view usage) {
    runSeries(arguments::readSeriesArguments(args), usage);
}

} // namespace cli
