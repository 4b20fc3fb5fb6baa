// Times the three measurements on the straightforward path and on each kernel level of this
// processor, with the gain 1 and with a subnormal gain, the trial outputs of a false-alarm
// measurement (lastOutputs), and a threshold series built on them, in one run. Prints how many
// times faster each level is than the straightforward path, how the subnormal gain's time
// compares with the gain 1's on each path, the trial outputs' time over the false-alarm count's,
// and the series' time over ten counts', from the best of the repetitions, by wall time and by the
// process's processor time (the machine may be shared: processor time leaves out the time others
// had the core).
#include "analysis/parallel_draws.h"
#include "analysis/series.h"
#include "analysis/trial_draws.h"
#include "model/detector_model.h"
#include "model/generator_position.h"
#include "model/measure_path.h"
#include "model/ordered_pieces.h"
#include "model/setup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

using detector::DetectorModel;
using detector::MeasurePath;
using detector::Setup;

constexpr std::pair<Setup, const char*> kSetups[] = {
    {Setup::Variance, "variance"},
    {Setup::FalseAlarm, "false-alarm"},
    {Setup::Detection, "detection"},
};
constexpr MeasurePath kPaths[] = {MeasurePath::Reference, MeasurePath::Portable, MeasurePath::Avx2,
                                  MeasurePath::Avx512};
// The usual gain, and a subnormal one, whose samples and sums lie on the smallest doubles.
constexpr std::pair<double, const char*> kGains[] = {{1.0, ""}, {1e-310, "/K=1e-310"}};
constexpr const char* kTinyGain = kGains[1].second;

void measureOnPath(benchmark::State& state, Setup setup, MeasurePath path, double gain) {
    DetectorModel model(12345, path);
    model.use({gain, model.FThreshold});
    for (auto _ : state)
        benchmark::DoNotOptimize(detector::measure(model, setup));
}

constexpr const char* kOutputsKey = "outputs";

// The last outputs of the trials of one false-alarm measurement, into room made beforehand.
void outputsOnPath(benchmark::State& state, MeasurePath path) {
    DetectorModel model(12345, path);
    std::vector<double> outputs(static_cast<std::size_t>(model.FTrialCount));
    for (auto _ : state) {
        model.lastOutputs(false, outputs);
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
}

constexpr const char* kSeriesKey = "series";
constexpr int kSeriesRuns = 10;

// A false-alarm series over 101 thresholds from 10 runs: the trials' outputs, sorted once, counted
// at each threshold, with each row's interval and theory.
void seriesOnPath(benchmark::State& state, MeasurePath path) {
    DetectorModel model(12345, path);
    const auto trials = static_cast<std::size_t>(model.FTrialCount);
    std::vector<double> outputs(trials * kSeriesRuns);
    std::vector<double> thresholds;
    for (int i = 0; i <= 100; ++i)
        thresholds.push_back(0.5 * i);
    for (auto _ : state) {
        for (int run = 0; run < kSeriesRuns; ++run)
            model.lastOutputs(false, std::span(outputs).subspan(trials * run, trials));
        benchmark::DoNotOptimize(
            detector::analysis::thresholdSeries(outputs, 1.0, false, thresholds));
    }
}

// ---- work split across threads ----

// The split work is timed with one thread and with every core, by wall time.
const unsigned kAllThreads = detector::hardwareThreads();

// --runs 12 of one setup as the tool does it: on one thread one model measures in turn; on more
// each measurement starts at its own generator position.
void twelveRuns(benchmark::State& state, Setup setup) {
    const auto threads = static_cast<unsigned>(state.range(0));
    const MeasurePath path = detector::bestMeasurePath();
    for (auto _ : state) {
        if (threads == 1) {
            DetectorModel model(12345, path);
            for (int run = 0; run < 12; ++run)
                benchmark::DoNotOptimize(detector::measure(model, setup));
            continue;
        }
        long counters = 0;
        detector::orderedParallelMap(
            12, threads,
            [&] {
                return [&, model = std::make_unique<DetectorModel>(12345, path)](std::size_t run) {
                    detector::startAt(*model, 12345,
                                      run * detector::measurementSteps(*model, setup));
                    return detector::measure(*model, setup);
                };
            },
            [&](std::size_t, const detector::Reading& reading) {
                counters += reading.counter;
                return true;
            });
        benchmark::DoNotOptimize(counters);
    }
}

// A 101-point series of 10 runs, as `series` draws it: over thresholds (10 runs drawn once) and
// over gains (10 runs for each of 101 gains).
void seriesOfTenRuns(benchmark::State& state, bool overGains) {
    detector::analysis::SeriesRequest request;
    request.kind = detector::analysis::SeriesKind::FalseAlarm;
    request.seed = 12345;
    request.runs = 10;
    request.threads = static_cast<unsigned>(state.range(0));
    std::vector<double> range;
    for (int i = 0; i <= 100; ++i)
        range.push_back(overGains ? 0.02 * i : 0.5 * i);
    request.overGains = overGains;
    (overGains ? request.gains : request.thresholds) = range;
    for (auto _ : state)
        benchmark::DoNotOptimize(detector::analysis::drawSeries(request));
}

// The analysis window's distribution of 100 runs: 100 runs without and 100 with the signal.
void distribution(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        if (threads == 1) {
            DetectorModel model(12345);
            benchmark::DoNotOptimize(detector::analysis::rocOutputs(model, 100));
        } else {
            benchmark::DoNotOptimize(detector::analysis::rocOutputsSideBySide(
                {12345, detector::bestMeasurePath(), 1.0, threads}, 100));
        }
    }
}

constexpr const char* kSplitWork[] = {"runs12/variance",    "runs12/false-alarm",
                                      "runs12/detection",   "series101x10/thresholds",
                                      "series101x10/gains", "distribution100"};

void timeSplit(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->Arg(1)
        ->Arg(kAllThreads)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->MinTime(0.2)
        ->Repetitions(5)
        ->ComputeStatistics("best", fastest)
        ->ReportAggregatesOnly(true);
}

void registerSplitWork() {
    if (kAllThreads < 2)
        return; // one core has nothing to split the work across
    const Setup setups[] = {Setup::Variance, Setup::FalseAlarm, Setup::Detection};
    for (int i = 0; i < 3; ++i)
        timeSplit(benchmark::RegisterBenchmark(kSplitWork[i], twelveRuns, setups[i]));
    timeSplit(benchmark::RegisterBenchmark(kSplitWork[3], seriesOfTenRuns, false));
    timeSplit(benchmark::RegisterBenchmark(kSplitWork[4], seriesOfTenRuns, true));
    timeSplit(benchmark::RegisterBenchmark(kSplitWork[5], distribution));
}

std::string benchmarkName(const char* setup, MeasurePath path, const char* gain = "") {
    return std::string(setup) + "/" + std::string(detector::measurePathName(path)) + gain;
}

// Collects the best time of every benchmark while the console reporter prints as usual.
class BestTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "best")
                m_best[run.run_name.function_name +
                       (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] = {
                    run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        printRatios("wall time", &Times::wall);
        printRatios("processor time", &Times::processor);
        printGainRatios("wall time", &Times::wall);
        printGainRatios("processor time", &Times::processor);
        printOutputRatios("wall time", &Times::wall);
        printOutputRatios("processor time", &Times::processor);
        printSplitRatios();
    }

private:
    struct Times {
        double wall = 0.0;
        double processor = 0.0;
    };

    void printRatios(const char* clock, double Times::*time) const {
        std::printf("\nTimes faster than the straightforward path, best of the repetitions, %s:\n",
                    clock);
        for (const auto& [setup, key] : kSetups) {
            const auto reference = m_best.find(benchmarkName(key, MeasurePath::Reference));
            if (reference == m_best.end())
                continue;
            const double referenceTime = reference->second.*time;
            std::printf("  %-12s reference %7.2f ms", key, referenceTime);
            for (const MeasurePath path : kPaths) {
                const auto level = m_best.find(benchmarkName(key, path));
                if (path == MeasurePath::Reference || level == m_best.end())
                    continue;
                std::printf("  %s %6.2f ms %5.1fx", std::string(measurePathName(path)).c_str(),
                            level->second.*time, referenceTime / (level->second.*time));
            }
            std::printf("\n");
        }
    }

    void printGainRatios(const char* clock, double Times::*time) const {
        std::printf("\nTime with K = 1e-310 over the time with K = 1 on each path, best of the "
                    "repetitions, %s:\n",
                    clock);
        for (const auto& [setup, key] : kSetups) {
            std::printf("  %-12s", key);
            for (const MeasurePath path : kPaths) {
                const auto usual = m_best.find(benchmarkName(key, path));
                const auto tiny = m_best.find(benchmarkName(key, path, kTinyGain));
                if (usual == m_best.end() || tiny == m_best.end())
                    continue;
                std::printf("  %s %7.2f ms %5.2fx", std::string(measurePathName(path)).c_str(),
                            tiny->second.*time, tiny->second.*time / (usual->second.*time));
            }
            std::printf("\n");
        }
    }

    void printOutputRatios(const char* clock, double Times::*time) const {
        std::printf("\nTrial outputs (lastOutputs) over the false-alarm count on each path, best "
                    "of the repetitions, %s:\n ",
                    clock);
        for (const MeasurePath path : kPaths) {
            const auto count = m_best.find(benchmarkName("false-alarm", path));
            const auto outputs = m_best.find(benchmarkName(kOutputsKey, path));
            if (count == m_best.end() || outputs == m_best.end())
                continue;
            std::printf(" %s %6.2f ms %5.2fx", std::string(measurePathName(path)).c_str(),
                        outputs->second.*time, outputs->second.*time / (count->second.*time));
        }
        std::printf("\n");
        std::printf("\nA 101-threshold series over %d runs over %d false-alarm counts, %s:\n ",
                    kSeriesRuns, kSeriesRuns, clock);
        for (const MeasurePath path : kPaths) {
            const auto count = m_best.find(benchmarkName("false-alarm", path));
            const auto series = m_best.find(benchmarkName(kSeriesKey, path));
            if (count == m_best.end() || series == m_best.end())
                continue;
            std::printf(" %s %6.2f ms %5.2fx", std::string(measurePathName(path)).c_str(),
                        series->second.*time,
                        series->second.*time / (kSeriesRuns * (count->second.*time)));
        }
        std::printf("\n");
    }

    // The wall time on one thread over the wall time on every core; and the processor time of
    // all threads together over one thread's, which is what splitting the work costs, and the
    // cores' share the threads had (processor over wall time), which a shared machine holds down.
    void printSplitRatios() const {
        std::printf("\nOne thread over %u threads, best of the repetitions: wall times and their "
                    "ratio; processor time of all threads over one thread's; processor over wall "
                    "time on %u threads:\n",
                    kAllThreads, kAllThreads);
        for (const char* work : kSplitWork) {
            const auto one = m_best.find(std::string(work) + "/1");
            const auto all = m_best.find(std::string(work) + "/" + std::to_string(kAllThreads));
            if (one == m_best.end() || all == m_best.end())
                continue;
            std::printf("  %-24s %8.2f ms  %8.2f ms  %5.2fx   %5.2f   %4.2f\n", work,
                        one->second.wall, all->second.wall, one->second.wall / all->second.wall,
                        all->second.processor / one->second.processor,
                        all->second.processor / all->second.wall);
        }
    }

    std::map<std::string, Times> m_best;
};

void timeIt(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->MinTime(0.2)
        ->Repetitions(5)
        ->ComputeStatistics("best", fastest)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& [gain, gainName] : kGains)
        for (const auto& [setup, key] : kSetups)
            for (const MeasurePath path : kPaths)
                if (detector::isMeasurePathSupported(path))
                    timeIt(benchmark::RegisterBenchmark(benchmarkName(key, path, gainName).c_str(),
                                                        measureOnPath, setup, path, gain));
    for (const MeasurePath path : kPaths)
        if (detector::isMeasurePathSupported(path)) {
            timeIt(benchmark::RegisterBenchmark(benchmarkName(kOutputsKey, path).c_str(),
                                                outputsOnPath, path));
            timeIt(benchmark::RegisterBenchmark(benchmarkName(kSeriesKey, path).c_str(),
                                                seriesOnPath, path));
        }
    registerSplitWork();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
