/*
 * Reads the words after "series" into a SeriesRequest, the swept FROM:TO:STEP and the output
 * format. parseSeriesArguments walks the words once and fills SeriesOptions; a later option of the
 * same name overwrites an earlier one. checkSeries then checks how the options combine. Only after
 * that does the thread count fall back to the environment and then to the hardware. requestOf
 * builds the request, taking the seed from the clock and the measure path from the environment
 * when the words give none. seriesRequest does the same read but refuses --help.
 */
#include "series_arguments.h"

#include "analysis/value_range.h"
#include "command_arguments.h"
#include "model/measure_path.h"
#include "model/noise_source.h"
#include "model/ordered_pieces.h"
#include "model/setup.h"
#include "quoted_argument.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace arguments {
namespace {

using detector::analysis::SeriesKind;

// The series' trials live in memory at once: 10000 runs of 1000 outputs are 80 MB of each kind.
constexpr std::uint64_t kMaxSeriesRuns = 10000;

// The values a setting takes in a series: one, or a whole range.
struct SettingValues {
    // Every value the setting takes: the values valueRange produced for a range, or the single
    // given value.
    std::vector<double> values;
    bool range = false;
    detector::analysis::SweptRange swept; // FROM:TO:STEP as given, for a range
};

struct SeriesOptions {
    std::optional<std::uint32_t> seed;
    long runs = 1;
    std::optional<unsigned> threads;
    // Defaults hold K = 1 and H = 25 as single values, so checkSeries still needs one of --gain
    // and --threshold given as a range.
    SettingValues gains{{1.0}, false, {1.0, 1.0, 1.0}};
    SettingValues thresholds{{25.0}, false, {25.0, 25.0, 1.0}};
    SeriesFormat format = SeriesFormat::Table;
    std::optional<SeriesKind> kind;
    bool help = false;
    std::optional<double> falseAlarm;
    // Set by any --threshold, single or range, so checkFalseAlarmHeld can refuse it next to
    // --false-alarm; the default threshold does not set it.
    bool thresholdGiven = false;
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

// NotFinite falls through to the closing "not a number" message; rangeValues calls this only when
// the error is not None.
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
    // Every message below starts with the option and the whole range quoted.
    const std::string head = std::string(option) + ": диапазон " + quotedArgument(text);
    const std::vector<std::string_view> fields = splitFields(text, ':');
    // Texts like "0:1" or "0:1:0.1:2" fail here, before any number is read.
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
    // Every produced value is checked, not only FROM and TO; the first one outside [low, high]
    // throws, with the limits printed by %g.
    for (const double v : range.values)
        if (v < low || v > high) {
            char limits[64];
            std::snprintf(limits, sizeof limits, "%g до %g", low, high);
            throw UsageError{head + " выходит за пределы от " + std::string(limits)};
        }
    // The three numbers are kept as typed, alongside the values they produced.
    return {std::move(range.values), true, {numbers[0], numbers[1], numbers[2]}};
}

SettingValues settingValues(std::string_view option, std::string_view text, double low,
                            double high) {
    // Any colon makes the text a range, so "1:2" fails as a malformed range rather than as a bad
    // number.
    if (text.find(':') != std::string_view::npos)
        return rangeValues(option, text, low, high);
    const double value = numberInRange(option, text, low, high);
    // A held value still carries a swept of value:value:1, with range false so that checkSeries
    // treats it as held.
    return {{value}, false, {value, value, 1.0}};
}

// A false-alarm probability held gives each K of a range of detections its own threshold; at
// K = 0 no threshold has it, and q = 10/K has no value.
void checkFalseAlarmHeld(const SeriesOptions& options) {
    if (!options.falseAlarm)
        return;
    if (options.thresholdGiven)
        throw UsageError{"series: --false-alarm задаёт порог каждого K сам; --threshold с ним не "
                         "указывается"};
    // Dereferencing is sound only because checkSeries calls this after it has thrown for a missing
    // kind.
    if (*options.kind != SeriesKind::Detection)
        throw UsageError{"series --false-alarm: допускается только ряд detection"};
    if (!options.gains.range)
        throw UsageError{"series --false-alarm: нужен диапазон --gain FROM:TO:STEP"};
    // Only the first gain is compared: for 0:2:0.5, K = 0 fails here because q = 10/K has no value
    // there.
    if (options.gains.values.front() <= 0)
        throw UsageError{"series --false-alarm: K должны быть больше 0, так как q = 10/K"};
}

// A probability strictly between 0 and 1: no threshold gives 0 or 1 at a gain above 0.
double falseAlarmValue(std::string_view option, std::string_view text) {
    const auto value = parseNumber(text);
    // Written as a negated conjunction so that NaN, for which every comparison is false, is also
    // refused.
    if (!value || !(*value > 0.0 && *value < 1.0))
        throw UsageError{std::string(option) + ": недопустимое значение " + quotedArgument(text) +
                         "; допускается число больше 0 и меньше 1"};
    return *value;
}

void checkSeries(const SeriesOptions& options) {
    // --help skips every check, so "series --help" needs neither a kind nor a range.
    if (options.help)
        return;
    if (!options.kind)
        throw UsageError{"series: не указан ряд; допускаются false-alarm, detection, roc"};
    // The false-alarm checks come first, so their messages win over the range checks below.
    checkFalseAlarmHeld(options);
    if (options.gains.range && options.thresholds.range)
        throw UsageError{"series: диапазоном может быть только одно из --gain и --threshold"};
    if (*options.kind == SeriesKind::Roc && options.gains.range)
        throw UsageError{"series roc: диапазоном задаётся только --threshold"};
    // From here on, exactly one of the gains and the thresholds is a range.
    if (!options.gains.range && !options.thresholds.range)
        throw UsageError{"series: не задан диапазон; укажите --gain или --threshold как "
                         "FROM:TO:STEP"};
    // Only a range of gains multiplies the runs: each gain draws its own.
    const auto gains = static_cast<long>(options.gains.values.size());
    // For example, a gain range of 101 values with --runs 200 gives 20200 runs, which is compared
    // with kMaxSeriesRunTotal. A threshold range draws its runs once, so it is not counted.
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
    // Words are read in order. A word that starts with '-', is longer than one character and
    // matches no option throws. Any other word, a lone "-" included, is the series kind, and a
    // second one throws.
    for (ArgumentList list(args); list.next();) {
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
            options.seed = seedValue(arg, list.value());
        else if (arg == "--runs")
            options.runs = static_cast<long>(wholeInRange(arg, list.value(), 1, kMaxSeriesRuns));
        else if (arg == "--threads")
            options.threads = threadsValue(arg, list.value());
        else if (arg == "--gain")
            options.gains = settingValues(arg, list.value(), 0, detector::kMaxGain);
        else if (arg == "--threshold") {
            // As in the analysis window, whose curves it reproduces: below zero too, where the
            // noise lies, so that the false alarms run from nearly 1 to nearly 0.
            options.thresholds =
                settingValues(arg, list.value(), -detector::kMaxThreshold, detector::kMaxThreshold);
            options.thresholdGiven = true;
        } else if (arg == "--false-alarm")
            options.falseAlarm = falseAlarmValue(arg, list.value());
        else if (arg.starts_with("-") && arg.size() > 1)
            throw UsageError{"series: неизвестный параметр " + quotedArgument(list.argument())};
        else if (options.kind)
            throw UsageError{"series: лишний ряд " + quotedArgument(arg) + "; допускается один"};
        else
            options.kind = seriesKindByKey(arg);
    }
    // The combination is checked before the thread fallback, so a refused command never reads the
    // environment.
    checkSeries(options);
    // Precedence: --threads, then threadsFromEnvironment, then hardwareThreads.
    if (!options.threads)
        options.threads = threadsFromEnvironment().value_or(detector::hardwareThreads());
    return options;
}

detector::analysis::SeriesRequest requestOf(const SeriesOptions& options) {
    detector::analysis::SeriesRequest request;
    request.kind = *options.kind;
    request.seed = options.seed ? *options.seed : detector::clockSeed();
    request.runs = options.runs;
    request.gains = options.gains.values;
    request.thresholds = options.thresholds.values;
    // Tells the request which of the gains and thresholds is swept; the other list holds one
    // value.
    request.overGains = options.gains.range;
    // The measure path comes only from the environment; no option here sets it.
    request.path = detector::measurePathFromEnvironment();
    request.threads = *options.threads;
    request.falseAlarm = options.falseAlarm;
    return request;
}

} // namespace

SeriesArguments readSeriesArguments(const std::vector<std::string_view>& args) {
    const SeriesOptions options = parseSeriesArguments(args);
    // With --help the request and swept stay empty; the format read so far is still returned.
    if (options.help)
        return {{}, {}, options.format, true};
    // checkSeries leaves exactly one setting as a range, so testing the gains first picks the
    // swept one.
    const detector::analysis::SweptRange& swept =
        options.gains.range ? options.gains.swept : options.thresholds.swept;
    return {requestOf(options), swept, options.format, false};
}

detector::analysis::SeriesRequest seriesRequest(const std::vector<std::string_view>& args) {
    const SeriesArguments read = readSeriesArguments(args);
    // --help has no request to return, so it throws here.
    if (read.help)
        throw UsageError{"series: --help не задаёт ряда"};
    return read.request;
}

} // namespace arguments
