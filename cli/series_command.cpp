#include "series_command.h"

#include "command_arguments.h"
#include "measure_path.h"
#include "number_text.h"
#include "ordered_pieces.h"
#include "record_output.h"
#include "series_table.h"
#include "trial_draws.h"
#include "value_range.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

enum class SeriesFormat { Table, Csv, Json };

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
    if (key == "false-alarm")
        return SeriesKind::FalseAlarm;
    if (key == "detection")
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
        else if (arg == "--seed")
            options.seed = arguments::seedValue(arg, list.value());
        else if (arg == "--runs")
            options.runs = static_cast<long>(wholeInRange(arg, list.value(), 1, kMaxSeriesRuns));
        else if (arg == "--threads")
            options.threads = arguments::threadsValue(arg, list.value());
        else if (arg == "--gain")
            options.gains = settingValues(arg, list.value(), 0, 1000);
        else if (arg == "--threshold")
            options.thresholds = settingValues(arg, list.value(), 0, 5000);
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

std::string joined(const std::vector<std::string>& cells, std::string_view separator) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? std::string(separator) : std::string()) + cells[i];
    return line;
}

// RFC 4180: records end in CRLF; no field holds a comma, quote or line break, so none is quoted.
void writeCsv(const SeriesTable& table) {
    writeRecord(STDOUT_FILENO, joined({table.keys.begin(), table.keys.end()}, ",") + "\r\n");
    for (const auto& row : table.rows)
        writeRecord(STDOUT_FILENO, joined(row, ",") + "\r\n");
}

void writeJson(const SeriesTable& table) {
    for (const auto& row : table.rows) {
        std::string line = "{";
        for (std::size_t i = 0; i < row.size(); ++i)
            line += (i ? ",\"" : "\"") + std::string(table.keys[i]) + "\":" + row[i];
        writeRecord(STDOUT_FILENO, line + "}\n");
    }
}

// Characters, not bytes, so that Cyrillic titles align.
std::size_t displayWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The table as a student reads it: decimal commas, probabilities to four digits, each column
// right-aligned under its title.
void writeAlignedTable(const SeriesTable& table) {
    std::vector<std::vector<std::string>> lines{{table.titles.begin(), table.titles.end()}};
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        for (std::size_t i = 0; i < row.size(); ++i)
            cells.push_back(table.probability[i]
                                ? probabilityText(std::strtod(row[i].c_str(), nullptr))
                                : decimalCommaText("%.10g", std::strtod(row[i].c_str(), nullptr)));
        lines.push_back(std::move(cells));
    }
    std::vector<std::size_t> widths(table.titles.size(), 0);
    for (const auto& cells : lines)
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(cells[i]));
    for (const auto& cells : lines) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i)
            line += std::string(widths[i] - displayWidth(cells[i]) + (i ? 2 : 0), ' ') + cells[i];
        writeRecord(STDOUT_FILENO, line + '\n');
    }
}

void writeSeries(const SeriesTable& table, SeriesFormat format) {
    switch (format) {
    case SeriesFormat::Csv:
        return writeCsv(table);
    case SeriesFormat::Json:
        return writeJson(table);
    case SeriesFormat::Table:
        return writeAlignedTable(table);
    }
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
    const analysis::SeriesRows rows = *analysis::drawSeries(request);
    if (request.kind == SeriesKind::Roc)
        return writeSeries(analysis::rocTable(rows.roc), options.format);
    writeSeries(analysis::countTable(rows.counts, request.kind == SeriesKind::Detection),
                options.format);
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
