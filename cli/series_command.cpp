#include "series_command.h"

#include "command_arguments.h"
#include "measure_path.h"
#include "number_text.h"
#include "ordered_pieces.h"
#include "record_output.h"
#include "series_table.h"
#include "setup.h"
#include "trial_draws.h"
#include "value_range.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace cli {
namespace {

using arguments::numberInRange;
using arguments::parseNumber;
using arguments::quotedArgument;
using arguments::UsageError;
using arguments::wholeInRange;
using detector::analysis::SeriesKind;
using detector::analysis::SeriesTable;

enum class SeriesFormat { Table, Csv, Json, Sheet };

// The series' trials live in memory at once: 10000 runs of 1000 outputs are 80 MB of each kind.
constexpr std::uint64_t kMaxSeriesRuns = 10000;

// The values a setting takes in a series: one, or a whole range.
struct SettingValues {
    std::vector<double> values;
    bool range = false;
};

struct SeriesOptions {
    std::optional<std::uint32_t> seed;
    long runs = 1;
    std::optional<unsigned> threads;
    SettingValues gains{{1.0}, false};
    SettingValues thresholds{{25.0}, false};
    SeriesFormat format = SeriesFormat::Table;
    std::optional<SeriesKind> kind;
    bool help = false;
};

SeriesKind seriesKindByKey(std::string_view key) {
    if (key == detector::setupKey(detector::Setup::FalseAlarm))
        return SeriesKind::FalseAlarm;
    if (key == detector::setupKey(detector::Setup::Detection))
        return SeriesKind::Detection;
    if (key == "roc")
        return SeriesKind::Roc;
    throw UsageError{"series: неизвестный ряд " + quotedArgument(key) +
                     "; допускаются false-alarm, detection, roc"};
}

std::string rangeProblem(detector::analysis::RangeError error) {
    using detector::analysis::RangeError;
    switch (error) {
    case RangeError::ZeroStep:
        return "шаг равен нулю";
    case RangeError::NegativeStep:
        return "шаг отрицателен";
    case RangeError::Reversed:
        return "TO меньше FROM, диапазон пуст";
    case RangeError::TooManyValues:
        return "в нём больше " + std::to_string(detector::analysis::kMaxRangeValues) + " значений";
    case RangeError::StepTooFine:
        return "шаг так мал, что соседние значения совпадают";
    case RangeError::NotFinite:
    case RangeError::None:
        break;
    }
    return "в нём не число";
}

// FROM:TO:STEP, each a number read as --gain and --threshold read theirs, every value within
// [low, high].
SettingValues rangeValues(std::string_view option, std::string_view text, double low, double high) {
    const std::string head = std::string(option) + ": диапазон " + quotedArgument(text);
    const std::vector<std::string_view> fields = arguments::splitFields(text, ':');
    if (fields.size() != 3)
        throw UsageError{head + " не вида FROM:TO:STEP"};
    double numbers[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto value = parseNumber(fields[i]);
        if (!value)
            throw UsageError{head + ": недопустимое число " + quotedArgument(fields[i])};
        numbers[i] = *value;
    }
    detector::analysis::ValueRange range =
        detector::analysis::valueRange(numbers[0], numbers[1], numbers[2]);
    if (range.error != detector::analysis::RangeError::None)
        throw UsageError{head + ": " + rangeProblem(range.error)};
    for (const double v : range.values)
        if (v < low || v > high) {
            char limits[64];
            std::snprintf(limits, sizeof limits, "%g до %g", low, high);
            throw UsageError{head + " выходит за пределы от " + std::string(limits)};
        }
    return {std::move(range.values), true};
}

SettingValues settingValues(std::string_view option, std::string_view text, double low,
                            double high) {
    if (text.find(':') != std::string_view::npos)
        return rangeValues(option, text, low, high);
    return {{numberInRange(option, text, low, high)}, false};
}

void checkSeries(const SeriesOptions& options) {
    if (options.help)
        return;
    if (!options.kind)
        throw UsageError{"series: не указан ряд; допускаются false-alarm, detection, roc"};
    if (options.gains.range && options.thresholds.range)
        throw UsageError{"series: диапазоном может быть только одно из --gain и --threshold"};
    if (*options.kind == SeriesKind::Roc && options.gains.range)
        throw UsageError{"series roc: диапазоном задаётся только --threshold"};
    if (!options.gains.range && !options.thresholds.range)
        throw UsageError{"series: не задан диапазон; укажите --gain или --threshold как "
                         "FROM:TO:STEP"};
    // Only a range of gains multiplies the runs: each gain draws its own.
    const auto gains = static_cast<long>(options.gains.values.size());
    if (options.gains.range && options.runs * gains > detector::analysis::kMaxSeriesRunTotal)
        throw UsageError{"series: " + std::to_string(options.runs) + " серий × " +
                         std::to_string(gains) +
                         " значений K = " + std::to_string(options.runs * gains) +
                         " серий по 1000 опытов, допускается не больше " +
                         std::to_string(detector::analysis::kMaxSeriesRunTotal) +
                         "; уменьшите --runs или число значений K"};
}

SeriesOptions parseSeriesArguments(const std::vector<std::string_view>& args) {
    SeriesOptions options;
    for (arguments::ArgumentList list(args); list.next();) {
        const std::string_view arg = list.name();
        if (list.isFlag("--help"))
            options.help = true;
        else if (list.isFlag("--json"))
            options.format = SeriesFormat::Json;
        else if (list.isFlag("--csv"))
            options.format = SeriesFormat::Csv;
        else if (list.isFlag("--sheet"))
            options.format = SeriesFormat::Sheet;
        else if (arg == "--seed")
            options.seed = arguments::seedValue(arg, list.value());
        else if (arg == "--runs")
            options.runs = static_cast<long>(wholeInRange(arg, list.value(), 1, kMaxSeriesRuns));
        else if (arg == "--threads")
            options.threads = arguments::threadsValue(arg, list.value());
        else if (arg == "--gain")
            options.gains = settingValues(arg, list.value(), 0, detector::kMaxGain);
        else if (arg == "--threshold")
            // As in the analysis window, whose curves it reproduces: below zero too, where the
            // noise lies, so that the false alarms run from nearly 1 to nearly 0.
            options.thresholds =
                settingValues(arg, list.value(), -detector::kMaxThreshold, detector::kMaxThreshold);
        else if (arg.starts_with("-") && arg.size() > 1)
            throw UsageError{"series: неизвестный параметр " + quotedArgument(list.argument())};
        else if (options.kind)
            throw UsageError{"series: лишний ряд " + quotedArgument(arg) + "; допускается один"};
        else
            options.kind = seriesKindByKey(arg);
    }
    checkSeries(options);
    if (!options.threads)
        options.threads = arguments::threadsFromEnvironment().value_or(detector::hardwareThreads());
    return options;
}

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
        {"pd_theory", "теория"}};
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

// The widest text of a probability to four digits, such as 1,234e-100.
constexpr std::size_t kWidestProbability = 10;

// A series over gains goes out a row at a time, as each gain's runs are done, so its aligned
// table takes its widths from what can be known first: every gain, the threshold, and as many
// trials and counts as there are trials; a probability may take its widest text.
std::vector<std::size_t> gainSeriesWidths(const detector::analysis::SeriesRequest& request) {
    std::vector<detector::analysis::CountRow> widest;
    const std::int64_t trials = std::int64_t{request.runs} * detector::kTrialCount;
    for (const double gain : request.gains)
        widest.push_back({gain, request.thresholds.front(), trials, trials, 1, 1, 1, 1});
    const SeriesTable table = detector::analysis::countTable(widest);
    std::vector<std::size_t> widths = columnWidths(table, request.kind);
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (table.columns[i].kind == detector::analysis::ColumnKind::Probability)
            widths[i] = std::max(widths[i], kWidestProbability);
    return widths;
}

void writeGainSeries(const detector::analysis::SeriesRequest& request, SeriesFormat format) {
    const SeriesWriter writer(format, request.kind, gainSeriesWidths(request));
    writer.header(detector::analysis::countTable({}));
    detector::analysis::drawSeries(request, {}, [&](const detector::analysis::CountRow& row) {
        writer.row(detector::analysis::countTable({row}), 0);
    });
}

detector::analysis::SeriesRequest requestOf(const SeriesOptions& options) {
    detector::analysis::SeriesRequest request;
    request.kind = *options.kind;
    request.seed = options.seed ? *options.seed : detector::clockSeed();
    request.runs = options.runs;
    request.gains = options.gains.values;
    request.thresholds = options.thresholds.values;
    request.overGains = options.gains.range;
    request.path = detector::measurePathFromEnvironment();
    request.threads = *options.threads;
    return request;
}

void runSeries(const SeriesOptions& options, std::string_view usage) {
    if (options.help) {
        writeRecord(STDOUT_FILENO, usage);
        return;
    }
    namespace analysis = detector::analysis;
    const analysis::SeriesRequest request = requestOf(options);
    if (request.overGains)
        return writeGainSeries(request, options.format);
    const analysis::SeriesRows rows = *analysis::drawSeries(request);
    if (request.kind == SeriesKind::Roc)
        return writeSeries(analysis::rocTable(rows.roc), options.format, request.kind);
    writeSeries(analysis::countTable(rows.counts), options.format, request.kind);
}

} // namespace

void runSeriesCommand(const std::vector<std::string_view>& args, std::string_view usage) {
    runSeries(parseSeriesArguments(args), usage);
}

detector::analysis::SeriesRequest seriesRequest(const std::vector<std::string_view>& args) {
    const SeriesOptions options = parseSeriesArguments(args);
    if (options.help)
        throw UsageError{"series: --help не задаёт ряда"};
    return requestOf(options);
}

} // namespace cli
