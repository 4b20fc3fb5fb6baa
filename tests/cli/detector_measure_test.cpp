// Runs the real detector-measure executable and checks its output, errors and exit status.
#include "analysis/intervals.h"
#include "analysis/theory.h"
#include "model/detector_model.h"
#include "model/generator_position.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// In the child: standard output into a pipe whose reading end is closed already.
void outputToPipeWithoutReader() {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0)
        _exit(126);
    close(ends[0]);
    close(ends[1]);
}

// The readings of the three setups in turn from seed 0 at the defaults K = 1, H = 25.
const std::string kSeedZeroReadings =
    "{\"setup\":\"variance\",\"seed\":0,\"gain\":1,\"threshold\":25,"
    "\"recorder\":97.918037704833722,\"trials\":1,\"counter\":0}\n"
    "{\"setup\":\"false-alarm\",\"seed\":0,\"gain\":1,\"threshold\":25,"
    "\"recorder\":0,\"trials\":1000,\"counter\":8}\n"
    "{\"setup\":\"detection\",\"seed\":0,\"gain\":1,\"threshold\":25,"
    "\"recorder\":0,\"trials\":1000,\"counter\":1000}\n";

TEST(DetectorMeasure, SeedZeroJsonReadings) {
    const Result r = runTool({"--seed", "0", "--json", "variance", "false-alarm", "detection"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, kSeedZeroReadings);
}

// A gain and threshold written with a setup stand for that measurement alone, in place of
// --gain and --threshold: the defaults written out give the known readings, whatever the call's.
TEST(DetectorMeasure, SettingsWithTheSetupGiveTheKnownReadings) {
    // The variance does not look at H, so another one changes only what the line shows.
    std::string varianceAt4000 = kSeedZeroReadings;
    const std::string defaultThreshold = "\"threshold\":25,";
    varianceAt4000.replace(varianceAt4000.find(defaultThreshold), defaultThreshold.size(),
                           "\"threshold\":4000,");
    const std::pair<std::vector<std::string>, std::string> calls[] = {
        {{"--seed", "0", "--json", "variance@1@25", "false-alarm@1@25", "detection@1@25"},
         kSeedZeroReadings},
        {{"--seed", "0", "--json", "variance@1", "false-alarm@1", "detection@1"},
         kSeedZeroReadings},
        {{"--seed", "0", "--gain", "7", "--threshold", "3", "--json", "variance@1@25",
          "false-alarm@1@25", "detection@1@25"},
         kSeedZeroReadings},
        {{"--seed", "0", "--gain", "3", "--json", "variance@1", "false-alarm@1", "detection@1"},
         kSeedZeroReadings},
        {{"--seed", "0", "--threshold", "25.0", "--json", "variance@1.0@4e3", "false-alarm@+1",
          "detection@1e0@2.5e1"},
         varianceAt4000},
    };
    for (const auto& [args, expected] : calls) {
        const Result r = runTool(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected) << args[args.size() - 3];
    }
}

TEST(DetectorMeasure, TextShowsTheInstrumentsAsTheWindowDoes) {
    const Result r = runTool({"--seed=0", "variance", "false-alarm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Измерение дисперсии: регистратор 97,92; количество опытов 1; счётчик 0\n"
                     "Вероятность ложной тревоги: регистратор 0,00; количество опытов 1000; "
                     "счётчик 8\n");
}

// One generator serves the whole list, repeated: the readings of successive measurements.
TEST(DetectorMeasure, RunsRepeatTheListOnOneGenerator) {
    const Result r = runTool({"--seed", "17", "--gain", "0.37", "--threshold", "4.5", "--runs", "2",
                              "--json", "false-alarm", "variance"});
    ASSERT_EQ(r.status, 0) << r.err;
    detector::DetectorModel model(17);
    model.FGain = 0.37;
    model.FThreshold = 4.5;
    std::string expected;
    for (int run = 0; run < 2; ++run) {
        const int alarms = model.CountFalseAlarms();
        char recorder[40];
        std::snprintf(recorder, sizeof recorder, "%.17g", model.MeasureVariance());
        expected += "{\"setup\":\"false-alarm\",\"seed\":17,\"gain\":0.37,\"threshold\":4.5,"
                    "\"recorder\":0,\"trials\":1000,\"counter\":" +
                    std::to_string(alarms) + "}\n";
        expected += "{\"setup\":\"variance\",\"seed\":17,\"gain\":0.37,\"threshold\":4.5,"
                    "\"recorder\":" +
                    std::string(recorder) + ",\"trials\":1,\"counter\":0}\n";
    }
    EXPECT_EQ(r.out, expected);
}

// Each measurement of a list takes its own gain and threshold, or else the call's, and the
// readings are those of one model given these settings before each measurement in turn, as the
// window gives them from its fields: so a list replays a session of the window from its seed.
TEST(DetectorMeasure, SettingsPerSetupReplayMeasurementsOfOneModel) {
    enum Kind { Variance, FalseAlarm, Detection };
    struct Step {
        std::string arg;
        Kind kind;
        double gain;
        double threshold;
        std::string shown; // the gain and threshold as the output shows them
    };
    const Step steps[] = {
        {"variance@0.5", Variance, 0.5, 40, "\"gain\":0.5,\"threshold\":40"},
        {"false-alarm@2@30", FalseAlarm, 2, 30, "\"gain\":2,\"threshold\":30"},
        {"detection@1@110", Detection, 1, 110, "\"gain\":1,\"threshold\":110"},
        {"false-alarm", FalseAlarm, 3, 40, "\"gain\":3,\"threshold\":40"},
        {"detection@0.8", Detection, 0.8, 40, "\"gain\":0.8,\"threshold\":40"},
        {"variance", Variance, 3, 40, "\"gain\":3,\"threshold\":40"},
        {"detection@5@120", Detection, 5, 120, "\"gain\":5,\"threshold\":120"},
    };
    std::vector<std::string> args = {"--seed", "23",     "--gain", "3",     "--threshold",
                                     "40",     "--runs", "2",      "--json"};
    for (const Step& step : steps)
        args.push_back(step.arg);
    const Result r = runTool(args);
    ASSERT_EQ(r.status, 0) << r.err;

    detector::DetectorModel model(23);
    std::istringstream lines(r.out);
    for (int run = 0; run < 2; ++run) {
        for (const Step& step : steps) {
            model.FGain = step.gain;
            model.FThreshold = step.threshold;
            std::string expected;
            char recorder[40];
            switch (step.kind) {
            case Variance:
                std::snprintf(recorder, sizeof recorder, "%.17g", model.MeasureVariance());
                expected = "{\"setup\":\"variance\",\"seed\":23," + step.shown +
                           ",\"recorder\":" + recorder + ",\"trials\":1,\"counter\":0}";
                break;
            case FalseAlarm:
                expected = "{\"setup\":\"false-alarm\",\"seed\":23," + step.shown +
                           ",\"recorder\":0,\"trials\":1000,\"counter\":" +
                           std::to_string(model.CountFalseAlarms()) + "}";
                break;
            case Detection:
                expected = "{\"setup\":\"detection\",\"seed\":23," + step.shown +
                           ",\"recorder\":0,\"trials\":1000,\"counter\":" +
                           std::to_string(model.CountDetections()) + "}";
                break;
            }
            std::string line;
            std::getline(lines, line);
            EXPECT_EQ(line, expected) << "run " << run << ", " << step.arg;
        }
    }
    std::string rest;
    EXPECT_FALSE(std::getline(lines, rest)) << rest;
}

// The number that follows "key": in a JSON line.
double jsonNumber(const std::string& line, const std::string& key) {
    const auto at = line.find("\"" + key + "\":");
    if (at == std::string::npos)
        return -1.0;
    return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

// The keys of a run of JSON fields ,"key":value,... in their order; the run must start with one.
std::vector<std::string> keysOf(const std::string& fields) {
    std::vector<std::string> keys;
    if (!fields.starts_with(",\""))
        return keys;
    for (std::size_t at = 0; at != std::string::npos; at = fields.find(",\"", at + 1)) {
        const std::size_t end = fields.find("\":", at + 2);
        keys.push_back(fields.substr(at + 2, end - at - 2));
    }
    return keys;
}

// A JSON object's keys ("key":, lower case and '_'), joined by commas, and the object with them
// taken out.
std::pair<std::string, std::string> withoutKeys(const std::string& object) {
    std::string keys;
    std::string rest;
    for (std::size_t at = 0; at < object.size();) {
        std::size_t end = at + 1;
        while (end < object.size() &&
               (std::islower(static_cast<unsigned char>(object[end])) || object[end] == '_'))
            ++end;
        if (object[at] == '"' && end > at + 1 && object.compare(end, 2, "\":") == 0) {
            if (!keys.empty())
                keys.push_back(',');
            keys.append(object, at + 1, end - at - 1);
            at = end + 2;
        } else {
            rest.push_back(object[at++]);
        }
    }
    return {keys, rest};
}

// --theory adds its fields after the reading, which stays as it was; every number reads back
// as the very double that the theory gives for that measurement's own gain and threshold and,
// for a count, its interval.
TEST(DetectorMeasure, TheoryFollowsEachReadingWithItsOwnSettings) {
    const std::vector<std::string> list = {"variance", "false-alarm@2@30", "detection@1@110",
                                           "variance@0.3", "detection"};
    std::vector<std::string> plainArgs = {"--seed", "5", "--json"};
    plainArgs.insert(plainArgs.end(), list.begin(), list.end());
    std::vector<std::string> theoryArgs = plainArgs;
    theoryArgs.push_back("--theory");
    const Result plain = runTool(plainArgs);
    const Result r = runTool(theoryArgs);
    ASSERT_EQ(r.status, 0) << r.err;

    namespace analysis = detector::analysis;
    const std::vector<std::string> countKeys = {"estimate", "low", "high", "theory"};
    const std::vector<std::string> varianceKeys = {"theory", "theory_low", "theory_high"};
    std::istringstream plainLines(plain.out);
    std::istringstream lines(r.out);
    std::string plainLine;
    std::string line;
    while (std::getline(plainLines, plainLine)) {
        ASSERT_TRUE(std::getline(lines, line)) << "missing after " << plainLine;
        const std::string reading = plainLine.substr(0, plainLine.size() - 1);
        ASSERT_TRUE(line.starts_with(reading)) << line << "\nnot after\n" << plainLine;
        const std::string added = line.substr(reading.size(), line.size() - reading.size() - 1);
        const double gain = jsonNumber(line, "gain");
        const double threshold = jsonNumber(line, "threshold");
        if (line.find("\"variance\"") != std::string::npos) {
            EXPECT_EQ(keysOf(added), varianceKeys) << added;
            const analysis::Interval range = analysis::varianceReadingRange(gain);
            EXPECT_EQ(jsonNumber(line, "theory"), analysis::expectedVarianceReading(gain)) << line;
            EXPECT_EQ(jsonNumber(line, "theory_low"), range.low) << line;
            EXPECT_EQ(jsonNumber(line, "theory_high"), range.high) << line;
            continue;
        }
        EXPECT_EQ(keysOf(added), countKeys) << added;
        const double counter = jsonNumber(line, "counter");
        const analysis::Interval interval =
            analysis::clopperPearson(static_cast<std::int64_t>(counter), 1000);
        const bool signalOn = line.find("\"detection\"") != std::string::npos;
        EXPECT_EQ(jsonNumber(line, "estimate"), counter / 1000) << line;
        EXPECT_EQ(jsonNumber(line, "low"), interval.low) << line;
        EXPECT_EQ(jsonNumber(line, "high"), interval.high) << line;
        EXPECT_EQ(jsonNumber(line, "theory"),
                  analysis::exceedProbability(gain, threshold, signalOn))
            << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// In the table the theory follows the instruments on the reading's line, with decimal commas.
TEST(DetectorMeasure, TheoryInTheTableStandsOnTheReadingsLine) {
    const Result r = runTool({"--seed", "0", "--theory", "variance", "false-alarm", "detection"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Измерение дисперсии: регистратор 97,92; количество опытов 1; счётчик 0; "
                     "теория 100,00 (95 % показаний от 92,97 до 107,28)\n"
                     "Вероятность ложной тревоги: регистратор 0,00; количество опытов 1000; "
                     "счётчик 8; оценка 0,008 (95 % от 0,00346 до 0,0157); теория 0,006185\n"
                     "Вероятность правильного обнаружения: регистратор 0,00; количество опытов "
                     "1000; счётчик 1000; оценка 1 (95 % от 0,9963 до 1); теория 1\n");
}

TEST(DetectorMeasure, HelpPrintsUsage) {
    const Result r = runTool({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"detector-measure [--seed N]", "--theory", "SETUP@K@H"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

struct BadCall {
    std::vector<std::string> args;
    std::string named; // the bad argument the message must name
    ChildSetup setup = {};
};

// In the child: DETECTOR_THREADS set to this value.
ChildSetup threadsInEnvironment(std::string value) {
    return {.environment = {{"DETECTOR_THREADS", value}}};
}

// A refused call: exit 2, nothing on standard output, and on standard error two lines, a short
// message naming the bad argument with no control character in it, and the pointer to the help.
void expectRefused(const BadCall& call) {
    const Result r = runTool(call.args, call.setup);
    std::string shown;
    for (const auto& a : call.args)
        shown += "[" + a + "]";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    const auto firstLineEnd = r.err.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos) << shown;
    const std::string message = r.err.substr(0, firstLineEnd);
    EXPECT_NE(message.find(call.named), std::string::npos) << shown << ": " << r.err;
    EXPECT_EQ(r.err.substr(firstLineEnd), "\nСправка: detector-measure --help\n") << shown;
    EXPECT_EQ(std::count_if(message.begin(), message.end(),
                            [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
              0)
        << shown << ": " << message;
    EXPECT_LT(message.size(), 300u) << shown;
}

// The tool's own refusals and a few of the argument reader's, through the process: every one
// with exit 2, no output and the pointer to the help. The argument reader's cases in full are
// its own tests' (tests/arguments).
TEST(DetectorMeasure, BadInputIsRefusedWithoutMeasuring) {
    const BadCall calls[] = {
        {{}, "установка"},
        {{"--json"}, "установка"},
        {{"noise"}, "\"noise\""},
        {{"--verbose", "variance"}, "\"--verbose\""},
        {{"-x", "variance"}, "\"-x\""},
        {{"--verbose=\n", "variance"}, "\"--verbose=\\n\""},
        {{"--theory=1", "variance"}, "\"--theory=1\""},
        {{"--gain", "1001", "variance"}, "--gain"},
        {{"--seed", "4294967296", "variance"}, "--seed"},
        {{"variance", "--seed"}, "--seed"},
        {{"a\nb"}, "\"a\\nb\""},
        {{"variance@2000@1"},
         "variance@K: недопустимое значение \"2000\"; допускается число от 0 до 1000"},
        {{"variance", "detection@1@1@1@1"}, "\"detection@1@1@1@1\""},
        {{"--position", "-1", "variance"}, "--position"},
        {{"--position", "18446744073709551616", "variance"}, "--position"},
        {{"--position", "1e3", "variance"}, "--position"},
        {{"variance", "--position"}, "--position: не указано значение"},
        {{"--threads", "0", "variance"}, "--threads"},
        {{"--threads", "257", "variance"},
         "--threads: недопустимое значение \"257\"; допускается целое число от 1 до 256"},
        {{"--threads", "two", "variance"}, "\"two\""},
        {{"variance"}, "DETECTOR_THREADS: недопустимое значение \"0\"", threadsInEnvironment("0")},
        {{"variance"}, "DETECTOR_THREADS: недопустимое значение \"\"", threadsInEnvironment("")},
        {{"series", "--threshold", "0:10:1", "roc"}, "DETECTOR_THREADS", threadsInEnvironment("x")},
        {{"series", "--threads", "300", "--threshold", "0:10:1", "roc"}, "--threads"},
    };
    for (const auto& call : calls)
        expectRefused(call);
}

TEST(DetectorMeasure, AcceptsTheLimitsOfEachRange) {
    const Result r = runTool(
        {"--seed", "4294967295", "--gain", "1000", "--threshold", "5000", "--json", "false-alarm"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"seed\":4294967295,\"gain\":1000,\"threshold\":5000"), std::string::npos)
        << r.out;
}

// Numbers are read as the entry field reads them (the reader's own tests have every case): a
// negative zero is zero, and a number too small for a double is the nearest one it can hold.
TEST(DetectorMeasure, NumbersReadAsTheEntryFieldReadsThem) {
    const Result r = runTool({"--seed", "0", "--threshold", "2.5e-324", "--json", "false-alarm"});
    EXPECT_NE(r.out.find(",\"threshold\":5e-324,"), std::string::npos) << r.out << r.err;
    const Result zero = runTool({"--seed", "0", "--gain", "-0", "--json", "false-alarm"});
    EXPECT_NE(zero.out.find(",\"gain\":0,"), std::string::npos) << zero.out << zero.err;
}

struct FailedOutput {
    const char* what;
    std::vector<std::string> args;
    ChildSetup setup;
    std::string reason;
};

TEST(DetectorMeasure, FailedOutputStopsTheToolWithItsReason) {
    // A million runs take hours: a tool that goes on measuring after the failure meets the alarm.
    const std::vector<std::string> endless = {"--seed", "1", "--runs", "1000000", "false-alarm"};
    const FailedOutput cases[] = {
        {"readings onto a full device",
         endless,
         {.inChild = [] { redirect("/dev/full", STDOUT_FILENO); }},
         "нет места на диске"},
        {"help onto a full device",
         {"--help"},
         {.inChild = [] { redirect("/dev/full", STDOUT_FILENO); }},
         "нет места на диске"},
        {"output closed", endless, {.inChild = [] { close(STDOUT_FILENO); }}, "вывод закрыт"},
        {"pipe without a reader, SIGPIPE ignored",
         endless,
         {.inChild =
              [] {
                  outputToPipeWithoutReader();
                  signal(SIGPIPE, SIG_IGN);
              }},
         "канал"},
    };
    for (const auto& c : cases) {
        const Result r = runTool(c.args, c.setup);
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(r.err.starts_with("detector-measure: ")) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line: " << r.err;
    }
}

// In a pipe whose reader has gone the tool dies by SIGPIPE, as programs in a pipeline do.
TEST(DetectorMeasure, PipeWithoutReaderEndsTheToolBySigpipe) {
    const Result r = runTool({"--seed", "1", "--runs", "1000000", "false-alarm"},
                             {.inChild = outputToPipeWithoutReader});
    EXPECT_EQ(r.signal, SIGPIPE) << "status " << r.status << ": " << r.err;
    EXPECT_EQ(r.err, "");
}

// A file that cannot grow past a size (as on a full disk) keeps whole records only: the part of
// the record that no longer fitted is taken back.
TEST(DetectorMeasure, OutputCutShortEndsAtAWholeRecord) {
    const std::vector<std::string> args = {"--seed", "0",        "--runs",     "20",
                                           "--json", "variance", "false-alarm"};
    const std::string whole = runTool(args).out;
    constexpr rlim_t kLimit = 1000;
    ASSERT_GT(whole.size(), kLimit);
    ASSERT_NE(whole[kLimit - 1], '\n') << "the limit must fall inside a record";
    const Result r = runTool(args, {.inChild = [] {
                                 const rlimit limit{kLimit, kLimit};
                                 setrlimit(RLIMIT_FSIZE, &limit);
                                 // The write then fails with EFBIG instead of ending the tool.
                                 signal(SIGXFSZ, SIG_IGN);
                             }});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, whole.substr(0, whole.rfind('\n', kLimit - 1) + 1));
    EXPECT_NE(r.err.find("размер файла"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

// ---- series ----

// The counters of a list of single measurements, each added into the group its index names.
std::vector<double> groupedCounters(const std::vector<std::string>& args, std::size_t groups) {
    const Result r = runTool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = outputLines(r.out);
    std::vector<double> sums(groups, 0.0);
    if (lines.size() % groups != 0) {
        ADD_FAILURE() << "lines " << lines.size() << " not in " << groups << " groups";
        return sums;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        sums[i / (lines.size() / groups)] += jsonNumber(lines[i], "counter");
    return sums;
}

std::string numberText(double value) {
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

struct SeriesCase {
    std::string name;
    std::vector<std::string> series;
    // For one row of the series: the single measurements that must give its counts, and the keys
    // those counts stand under, one for each consecutive group of the measurements' lines.
    std::function<std::vector<std::string>(double gain, double threshold)> singles;
    std::vector<std::string> keys;
    std::size_t rows;
    double trials; // of each row
};

// Each row of a series equals, count for count, the measurements it stands for, made one by one
// from the same seed: a threshold range counts the trials of --runs N SETUP at every H; a gain
// range draws each gain's trials in turn; roc draws N false-alarm, then N detection measurements.
TEST(DetectorMeasureSeries, RowsEqualSingleMeasurementsFromTheSameSeed) {
    const auto list = [](std::vector<std::string> head, const std::string& setup, int times) {
        for (int i = 0; i < times; ++i)
            head.push_back(setup);
        return head;
    };
    const SeriesCase cases[] = {
        {"threshold range, one run",
         {"series", "--seed", "7", "--gain", "1.5", "--threshold", "0:45:7.5", "--json",
          "false-alarm"},
         [&](double, double h) {
             return list({"--seed", "7", "--gain", "1.5", "--threshold", numberText(h), "--json"},
                         "false-alarm", 1);
         },
         {"count"},
         7,
         1000},
        {"threshold range, three runs",
         {"series", "--seed", "8", "--runs", "3", "--threshold", "90:110:0.1", "--json",
          "detection"},
         [&](double, double h) {
             return list({"--seed", "8", "--threshold", numberText(h), "--json"}, "detection", 3);
         },
         {"count"},
         201,
         3000},
        {"gain range",
         {"series", "--seed", "3", "--runs", "2", "--gain", "0:6:1.5", "--threshold", "20",
          "--json", "false-alarm"},
         [&](double, double) {
             std::vector<std::string> args{"--seed", "3", "--threshold", "20", "--json"};
             for (const char* k : {"0", "1.5", "3", "4.5", "6"})
                 args = list(args, std::string("false-alarm@") + k, 2);
             return args;
         },
         {"count"},
         5,
         2000},
        {"roc",
         {"series", "--seed", "5", "--runs", "2", "--gain", "4", "--threshold", "60:140:20",
          "--json", "roc"},
         [&](double, double h) {
             auto args =
                 list({"--seed", "5", "--gain", "4", "--threshold", numberText(h), "--json"},
                      "false-alarm", 2);
             return list(args, "detection", 2);
         },
         {"false_alarms", "detections"},
         5,
         2000},
    };
    for (const SeriesCase& c : cases) {
        const Result r = runTool(c.series);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const std::vector<std::string> rows = outputLines(r.out);
        ASSERT_EQ(rows.size(), c.rows) << c.name;
        // The gain series' measurements are the same for every row: make them once.
        const bool gainRange = c.name == "gain range";
        std::vector<double> gainCounts;
        if (gainRange)
            gainCounts = groupedCounters(c.singles(0, 0), c.rows);
        // Running every one of 201 thresholds would be slow; ends and a few between suffice.
        for (std::size_t i = 0; i<rows.size(); i += rows.size()> 20 ? 25 : 1) {
            const std::string& row = rows[i];
            const double trials = jsonNumber(row, "trials");
            if (gainRange) {
                EXPECT_EQ(jsonNumber(row, "count"), gainCounts[i]) << c.name << ": " << row;
                EXPECT_EQ(trials, c.trials) << row;
                continue;
            }
            const std::vector<double> counts = groupedCounters(
                c.singles(jsonNumber(row, "gain"), jsonNumber(row, "threshold")), c.keys.size());
            for (std::size_t k = 0; k < c.keys.size(); ++k)
                EXPECT_EQ(jsonNumber(row, c.keys[k]), counts[k]) << c.name << ": " << row;
            EXPECT_EQ(trials, c.trials) << row;
        }
    }
}

// The three forms of output: CSV by RFC 4180 (CRLF, the header's keys), JSON lines with the same
// keys in the same order, and a Russian table whose columns line up.
TEST(DetectorMeasureSeries, WritesCsvJsonAndAnAlignedTable) {
    const std::string countKeys = "gain,threshold,trials,count,estimate,low,high,theory";
    const std::string rocKeys = "gain,threshold,trials,false_alarms,pfa,pfa_low,pfa_high,"
                                "pfa_theory,detections,pd,pd_low,pd_high,pd_theory";
    for (const auto& [kind, keys] : {std::pair{std::string("false-alarm"), countKeys},
                                     std::pair{std::string("roc"), rocKeys}}) {
        const std::vector<std::string> common{"series", "--seed", "1", "--threshold", "0:0.3:0.1"};
        auto csvArgs = common;
        csvArgs.insert(csvArgs.end(), {"--csv", kind});
        const Result csv = runTool(csvArgs);
        ASSERT_EQ(csv.status, 0) << csv.err;
        std::vector<std::string> lines = outputLines(csv.out);
        ASSERT_EQ(lines.size(), 5u) << csv.out;
        EXPECT_EQ(lines[0], keys + "\r");
        EXPECT_EQ(lines[4].substr(0, 6), "1,0.3,") << "the range ends at TO itself";
        for (const std::string& line : lines) {
            EXPECT_TRUE(line.ends_with("\r")) << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), ','),
                      std::count(keys.begin(), keys.end(), ','))
                << line;
        }

        auto jsonArgs = common;
        jsonArgs.insert(jsonArgs.end(), {"--json", kind});
        const Result json = runTool(jsonArgs);
        ASSERT_EQ(json.status, 0) << json.err;
        const std::vector<std::string> objects = outputLines(json.out);
        ASSERT_EQ(objects.size(), 4u);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto [found, valuesOnly] = withoutKeys(objects[i]);
            EXPECT_EQ(found, keys) << objects[i];
            // The same numbers as the CSV row, which reads back to the same doubles.
            std::string values = "{";
            values.append(lines[i + 1], 0, lines[i + 1].size() - 1);
            values.push_back('}');
            EXPECT_EQ(valuesOnly, values);
        }

        auto tableArgs = common;
        tableArgs.push_back(kind);
        const Result table = runTool(tableArgs);
        ASSERT_EQ(table.status, 0) << table.err;
        const std::vector<std::string> rows = outputLines(table.out);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_TRUE(rows[0].starts_with("K  H, мВ  опытов  ложных тревог")) << rows[0];
        const auto width = [](const std::string& text) {
            return std::count_if(text.begin(), text.end(), [](char ch) {
                return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
            });
        };
        for (const std::string& row : rows)
            EXPECT_EQ(width(row), width(rows[0])) << row;
        EXPECT_NE(rows[2].find("0,1"), std::string::npos) << "decimal comma: " << rows[2];
    }
}

// A series over gains writes each gain's row as soon as its runs are done: the first row is
// read from the pipe while the tool is still drawing the others, and it is the row that a
// series of that gain alone gives.
TEST(DetectorMeasureSeries, GainRowsGoOutAsEachGainIsDone) {
    const std::vector<std::string> common{"series", "--seed",      "3",  "--runs",
                                          "300",    "--threshold", "25", "--csv"};
    auto longArgs = common;
    longArgs.insert(longArgs.end(), {"--gain", "1:300:1", "false-alarm"});
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        alarm(600);
        std::vector<char*> argv{const_cast<char*>(DETECTOR_MEASURE)};
        for (const auto& a : longArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string out;
    char buffer[4096];
    while (std::count(out.begin(), out.end(), '\n') < 2) {
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    int raw = 0;
    const bool running = waitpid(child, &raw, WNOHANG) == 0;
    kill(child, SIGTERM);
    waitpid(child, &raw, 0);
    close(ends[0]);
    EXPECT_TRUE(running) << "all 300 gains drawn before the first row was read";

    auto oneArgs = common;
    oneArgs.insert(oneArgs.end(), {"--gain", "1:1:1", "false-alarm"});
    const Result one = runTool(oneArgs);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(out, one.out);
}

// With a false-alarm probability held, each K of the range counts detections at the threshold
// whose false-alarm probability by the bench's theory is that probability, to the theory's own
// accuracy; q is 10/K and the theory is the detection probability there. The counts are those
// of the single detection measurements at K and that H, made in turn from the same seed.
TEST(DetectorMeasureSeries, FalseAlarmHeldSetsEachGainsNeymanPearsonThreshold) {
    struct Case {
        std::string probability;
        std::string gains;
        std::size_t rows;
    };
    const Case cases[] = {{"0.01", "0.5:4:0.5", 8}, {"0.001", "1:10:3", 4}, {"0.3", "2:2:1", 1}};
    for (const Case& c : cases) {
        const Result r = runTool({"series", "--seed", "5", "--runs", "2", "--false-alarm",
                                  c.probability, "--gain", c.gains, "--json", "detection"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> rows = outputLines(r.out);
        ASSERT_EQ(rows.size(), c.rows) << c.probability;
        const double p = std::stod(c.probability);
        std::vector<std::string> singles{"--seed", "5", "--json"};
        for (const std::string& row : rows) {
            const double gain = jsonNumber(row, "gain");
            const double threshold = jsonNumber(row, "threshold");
            EXPECT_NEAR(detector::analysis::falseAlarmProbability(gain, threshold), p, p * 1e-12)
                << row;
            EXPECT_EQ(jsonNumber(row, "q"), 10.0 / gain) << row;
            EXPECT_EQ(jsonNumber(row, "theory"),
                      detector::analysis::detectionProbability(gain, threshold))
                << row;
            for (int run = 0; run < 2; ++run)
                singles.push_back("detection@" + numberText(gain) + "@" + numberText(threshold));
        }
        const std::vector<double> counts = groupedCounters(singles, rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(jsonNumber(rows[i], "count"), counts[i]) << rows[i];
    }
}

// Bad series calls: one line naming the fault and the pointer to the help, exit 2, no output.
TEST(DetectorMeasureSeries, BadRangesAndCallsAreRefused) {
    const BadCall calls[] = {
        {{"series"}, "не указан ряд"},
        {{"series", "--threshold", "0:10:1"}, "не указан ряд"},
        {{"series", "--threshold", "0:10:1", "variance"}, "неизвестный ряд \"variance\""},
        {{"series", "--threshold", "0:10:1", "roc", "roc"}, "лишний ряд \"roc\""},
        {{"series", "roc"}, "не задан диапазон"},
        {{"series", "--gain", "2", "--threshold", "30", "detection"}, "не задан диапазон"},
        {{"series", "--gain", "0:2:1", "--threshold", "0:2:1", "false-alarm"},
         "только одно из --gain и --threshold"},
        {{"series", "--gain", "0:2:1", "roc"},
         "series roc: диапазоном задаётся только --threshold"},
        {{"series", "--threshold", "10:0:1", "roc"}, "диапазон \"10:0:1\": TO меньше FROM"},
        {{"series", "--threshold", "0:10:0", "roc"}, "\"0:10:0\": шаг равен нулю"},
        {{"series", "--threshold", "0:10:-1", "roc"}, "\"0:10:-1\": шаг отрицателен"},
        {{"series", "--threshold", "0:1:0.00001", "roc"}, "больше 10001 значений"},
        {{"series", "--threshold", "0:5000:0.4999", "roc"}, "больше 10001 значений"},
        {{"series", "--threshold", "1000:1000.000000000001:1e-13", "roc"},
         "шаг так мал, что соседние значения совпадают"},
        {{"series", "--runs", "10000", "--gain", "0:1000:0.1", "--threshold", "25", "detection"},
         "series: 10000 серий × 10001 значений K = 100010000 серий по 1000 опытов, допускается не "
         "больше 100000; уменьшите --runs или число значений K"},
        {{"series", "--runs", "10", "--gain", "0:1000:0.1", "detection"}, "= 100010 серий"},
        {{"series", "--threshold", "-5001:10:1", "roc"},
         "\"-5001:10:1\" выходит за пределы от -5000 до 5000"},
        {{"series", "--threshold", "4990:5010:5", "roc"}, "выходит за пределы от -5000 до 5000"},
        {{"series", "--gain", "999:1001:1", "false-alarm"}, "выходит за пределы от 0 до 1000"},
        {{"series", "--threshold", "::", "roc"}, "недопустимое число \"\""},
        {{"series", "--threshold", ":", "roc"}, "не вида FROM:TO:STEP"},
        {{"series", "--threshold", "0:10", "roc"}, "\"0:10\" не вида FROM:TO:STEP"},
        {{"series", "--threshold", "0:10:1:1", "roc"}, "не вида FROM:TO:STEP"},
        {{"series", "--threshold", "0:nan:1", "roc"}, "недопустимое число \"nan\""},
        {{"series", "--threshold", "0:1e400:1", "roc"}, "недопустимое число \"1e400\""},
        {{"series", "--threshold", "0:10:1,5", "roc"}, "недопустимое число \"1,5\""},
        {{"series", "--threshold", "0:10:1", "--gain", "1001", "roc"}, "--gain"},
        {{"series", "--threshold", "0:10:1", "--runs", "10001", "roc"}, "--runs"},
        {{"series", "--threshold", "0:10:1", "--theory", "roc"}, "\"--theory\""},
        {{"series", "--threshold"}, "--threshold: не указано значение"},
        {{"series", "--false-alarm", "0", "--gain", "1:3:1", "detection"},
         "--false-alarm: недопустимое значение \"0\"; допускается число больше 0 и меньше 1"},
        {{"series", "--false-alarm", "1", "--gain", "1:3:1", "detection"}, "больше 0 и меньше 1"},
        {{"series", "--false-alarm", "0,01", "--gain", "1:3:1", "detection"},
         "недопустимое значение \"0,01\""},
        {{"series", "--false-alarm", "0.01", "--gain", "1:3:1", "--threshold", "20", "detection"},
         "--threshold с ним не указывается"},
        {{"series", "--false-alarm", "0.01", "--gain", "2", "detection"},
         "series --false-alarm: нужен диапазон --gain FROM:TO:STEP"},
        {{"series", "--false-alarm", "0.01", "--gain", "1:3:1", "false-alarm"},
         "series --false-alarm: допускается только ряд detection"},
        {{"series", "--false-alarm", "0.01", "--gain", "0:3:1", "detection"},
         "K должны быть больше 0"},
    };
    for (const auto& call : calls)
        expectRefused(call);
}

// ---- threads ----

// The calls of the tool that split their work, each with the arguments before and after which
// --threads N goes.
struct SplitCall {
    std::vector<std::string> head;
    std::vector<std::string> tail;
};

std::vector<std::string> withThreads(const SplitCall& call, const std::string& threads) {
    std::vector<std::string> args = call.head;
    args.insert(args.end(), {"--threads", threads});
    args.insert(args.end(), call.tail.begin(), call.tail.end());
    return args;
}

// Every output is the same, byte for byte, on 1, 2, 3 and 7 threads, by --threads and by
// DETECTOR_THREADS: lists whose length the threads do not divide evenly, several seeds and
// positions, series of every kind in every format.
TEST(DetectorMeasureThreads, OutputIsTheSameOnAnyNumberOfThreads) {
    const SplitCall calls[] = {
        {{"--seed", "0", "--runs", "5"}, {"--json", "variance", "false-alarm", "detection"}},
        {{"--seed", "4294967295", "--runs", "4", "--theory"},
         {"false-alarm@2@30", "variance@0.5", "detection@3@100", "false-alarm@0"}},
        {{"--seed", "17", "--position", "18446744073709551000", "--runs", "7"},
         {"--json", "detection@2@60"}},
        {{"series", "--seed", "3", "--runs", "5"},
         {"--threshold", "0:40:10", "--csv", "false-alarm"}},
        {{"series", "--seed", "8", "--runs", "3"},
         {"--gain", "0:6:1.5", "--threshold", "40", "detection"}},
        {{"series", "--seed", "1", "--runs", "2"}, {"--threshold", "10:40:15", "--json", "roc"}},
        {{"series", "--seed", "2", "--runs", "3"},
         {"--false-alarm", "0.01", "--gain", "1:5:0.5", "detection"}},
    };
    for (const SplitCall& call : calls) {
        const Result one = runTool(withThreads(call, "1"));
        ASSERT_EQ(one.status, 0) << one.err;
        ASSERT_FALSE(one.out.empty());
        for (const char* threads : {"2", "3", "7"}) {
            const Result many = runTool(withThreads(call, threads));
            EXPECT_EQ(many.status, 0) << many.err;
            EXPECT_EQ(many.out, one.out) << call.head[0] << " on " << threads << " threads";
        }
        std::vector<std::string> plain = call.head;
        plain.insert(plain.end(), call.tail.begin(), call.tail.end());
        EXPECT_EQ(runTool(plain, threadsInEnvironment("3")).out, one.out) << call.head[0];
    }
}

// --position P reads what the measurement P generator steps after seeding reads: each line of
// a list replays on its own from the position where the list stood before it.
TEST(DetectorMeasureThreads, PositionReplaysEachMeasurementOnItsOwn) {
    const std::vector<std::string> setups = {"detection@3@100", "variance@2", "false-alarm@1.5@20"};
    std::vector<std::string> args = {"--seed", "21", "--json", "--threads", "1"};
    args.insert(args.end(), setups.begin(), setups.end());
    const std::vector<std::string> lines = outputLines(runTool(args).out);
    ASSERT_EQ(lines.size(), setups.size());
    const detector::DetectorModel sizes(21);
    const detector::Setup kinds[] = {detector::Setup::Detection, detector::Setup::Variance,
                                     detector::Setup::FalseAlarm};
    std::uint64_t position = 0;
    for (std::size_t i = 0; i < setups.size(); ++i) {
        const Result alone =
            runTool({"--seed", "21", "--position", std::to_string(position), "--json", setups[i]});
        EXPECT_EQ(alone.out, lines[i] + "\n") << i;
        position += detector::measurementSteps(sizes, kinds[i]);
    }
}

// A reader that takes the output slowly holds the writer back: the lines still come whole and
// in order, the same as on one thread, while the threads wait instead of running far ahead.
TEST(DetectorMeasureThreads, ASlowReaderGetsTheLinesInOrder) {
    const std::vector<std::string> args = {"--seed", "6",           "--runs",   "150",
                                           "--json", "false-alarm", "detection"};
    std::vector<std::string> single = args;
    single.insert(single.end(), {"--threads", "1"});
    const std::string expected = runTool(single).out;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETPIPE_SZ, 4096); // the smallest pipe, so the writer waits on the reader
    std::vector<char*> argv{const_cast<char*>(DETECTOR_MEASURE)};
    std::vector<std::string> many = args;
    many.insert(many.end(), {"--threads", "3"});
    for (auto& a : many)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        alarm(60);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string got;
    char chunk[512];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
        got.append(chunk, static_cast<std::size_t>(n));
        usleep(1000);
    }
    close(ends[0]);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    ASSERT_GT(expected.size(), 4096u * 4);
    EXPECT_EQ(got, expected);
}

} // namespace
