#include "series_command.h"

#include "command_arguments.h"
#include "measure_path.h"
#include "number_text.h"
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
        else if (arg == "--seed")
            options.seed = arguments::seedValue(arg, list.value());
        else if (arg == "--runs")
            options.runs = static_cast<long>(wholeInRange(arg, list.value(), 1, kMaxSeriesRuns));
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
    return options;
}

std::string joined(const std::vector<std::string>& cells, std::string_view separator) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i ? std::string(separator) : std::string()) + cells[i];
    return line;
}

// Characters, not bytes, so that Cyrillic titles align.
std::size_t displayWidth(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The cells of a row as a student reads them: decimal commas, probabilities to four digits.
std::vector<std::string> readableCells(const SeriesTable& table,
                                       const std::vector<std::string>& row) {
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < row.size(); ++i)
        cells.push_back(table.probability[i]
                            ? probabilityText(std::strtod(row[i].c_str(), nullptr))
                            : decimalCommaText("%.10g", std::strtod(row[i].c_str(), nullptr)));
    return cells;
}

// The widths of the aligned table's columns: each as wide as its title and its widest cell.
std::vector<std::size_t> columnWidths(const SeriesTable& table) {
    std::vector<std::size_t> widths;
    for (const std::string_view title : table.titles)
        widths.push_back(displayWidth(title));
    for (const auto& row : table.rows) {
        const std::vector<std::string> cells = readableCells(table, row);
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
    SeriesWriter(const SeriesTable& layout, SeriesFormat format, std::vector<std::size_t> widths)
        : m_layout(layout), m_format(format), m_widths(std::move(widths)) {}

    void header() const {
        if (m_format == SeriesFormat::Csv)
            writeRecord(STDOUT_FILENO,
                        joined({m_layout.keys.begin(), m_layout.keys.end()}, ",") + "\r\n");
        else if (m_format == SeriesFormat::Table)
            writeRecord(STDOUT_FILENO,
                        alignedLine({m_layout.titles.begin(), m_layout.titles.end()}, m_widths));
    }

    // RFC 4180 records end in CRLF; no field holds a comma, quote or line break, so none is
    // quoted.
    void row(const std::vector<std::string>& cells) const {
        switch (m_format) {
        case SeriesFormat::Csv:
            return writeRecord(STDOUT_FILENO, joined(cells, ",") + "\r\n");
        case SeriesFormat::Json: {
            std::string line = "{";
            for (std::size_t i = 0; i < cells.size(); ++i)
                line += (i ? ",\"" : "\"") + std::string(m_layout.keys[i]) + "\":" + cells[i];
            return writeRecord(STDOUT_FILENO, line + "}\n");
        }
        case SeriesFormat::Table:
            return writeRecord(STDOUT_FILENO,
                               alignedLine(readableCells(m_layout, cells), m_widths));
        }
    }

private:
    const SeriesTable& m_layout;
    SeriesFormat m_format;
    std::vector<std::size_t> m_widths;
};

void writeSeries(const SeriesTable& table, SeriesFormat format) {
    const SeriesWriter writer(table, format, columnWidths(table));
    writer.header();
    for (const auto& row : table.rows)
        writer.row(row);
}

// The widest text of a probability to four digits, such as 1,234e-100.
constexpr std::size_t kWidestProbability = 10;

// A series over gains goes out a row at a time, as each gain's runs are done, so its aligned
// table takes its widths from what can be known first: every gain, the threshold, and as many
// trials and counts as there are trials; a probability may take its widest text.
std::vector<std::size_t> gainSeriesWidths(const detector::analysis::SeriesRequest& request,
                                          bool signalOn) {
    std::vector<detector::analysis::CountRow> widest;
    // A run is the model's 1000 trials (FTrialCount), as the help says.
    const std::int64_t trials = std::int64_t{request.runs} * 1000;
    for (const double gain : request.gains)
        widest.push_back({gain, request.thresholds.front(), trials, trials, 1, 1, 1, 1});
    const SeriesTable table = detector::analysis::countTable(widest, signalOn);
    std::vector<std::size_t> widths = columnWidths(table);
    for (std::size_t i = 0; i < widths.size(); ++i)
        if (table.probability[i])
            widths[i] = std::max(widths[i], kWidestProbability);
    return widths;
}

void writeGainSeries(const detector::analysis::SeriesRequest& request, SeriesFormat format) {
    const bool signalOn = request.kind == SeriesKind::Detection;
    const SeriesTable layout = detector::analysis::countTable({}, signalOn);
    const SeriesWriter writer(layout, format, gainSeriesWidths(request, signalOn));
    writer.header();
    detector::analysis::drawSeries(request, {}, [&](const detector::analysis::CountRow& row) {
        writer.row(detector::analysis::countTable({row}, signalOn).rows.front());
    });
}

void runSeries(const SeriesOptions& options, std::string_view usage) {
    if (options.help) {
        writeRecord(STDOUT_FILENO, usage);
        return;
    }
    namespace analysis = detector::analysis;
    analysis::SeriesRequest request;
    request.kind = *options.kind;
    request.seed = options.seed ? *options.seed : detector::clockSeed();
    request.runs = options.runs;
    request.gains = options.gains.values;
    request.thresholds = options.thresholds.values;
    request.overGains = options.gains.range;
    request.path = detector::measurePathFromEnvironment();
    if (request.overGains)
        return writeGainSeries(request, options.format);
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

} // namespace cli
