/*
 * Maps each task link of the manual to the settings it sets up for a variant: a bench task (setup,
 * K, an optional H) or a curve task for the analysis window. taskSettings compares the link with
 * each of the six names of taskLinkNames in turn and builds that task from the variant's fields;
 * any other name gives none. The message functions only compose the Russian texts shown when a
 * link cannot be followed.
 */
#include "task_links.h"

#include <algorithm>

namespace detector::analysis {

std::span<const std::string_view> taskLinkNames() {
    static constexpr std::string_view names[] = {"task1", "task2", "curve2",
                                                 "task3", "task4", "curve3"};
    return names;
}

std::string noSuchTaskMessage(std::string_view link) {
    return "В программе нет задания «" + std::string(link) + "».";
}

std::string noSuchVariantMessage(int number) {
    return "Варианта " + std::to_string(number) + " нет: номер варианта — от 1 до " +
           std::to_string(kMaxVariantNumber) + ".";
}

namespace {

// Task 3's K, every one a multiple of 0,5, as one range from the least to the largest in steps
// of 0,5, each K at the Neyman–Pearson threshold of the task's false-alarm probability.
CurveTask detectionAtFalseAlarm(const Variant& variant) {
    // detectionGains must hold at least one K, since both ends are dereferenced.
    const auto [least, largest] =
        std::minmax_element(variant.detectionGains.begin(), variant.detectionGains.end());
    CurveTask task;
    task.curve = CurveTask::Curve::DetectionAtFalseAlarm;
    task.gain = *least;
    task.runs = variant.curveRuns;
    // The range runs from the least K to the largest in steps of 0.5; thresholds stay default
    // because each K's threshold comes from falseAlarm.
    task.gains = {*least, *largest, 0.5};
    task.falseAlarm = variant.detectionFalseAlarm;
    return task;
}

} // namespace

std::optional<TaskSettings> taskSettings(std::string_view link, const Variant& variant) {
    // The variance setup counts nothing, so it takes no threshold; only the first variance gain is
    // used.
    if (link == "task1")
        return BenchTask{Setup::Variance, variant.varianceGains[0], std::nullopt};
    if (link == "task2")
        return BenchTask{Setup::FalseAlarm, variant.falseAlarmGain,
                         falseAlarmThresholds(variant).from};
    if (link == "curve2")
        return CurveTask{CurveTask::Curve::FalseAlarmOverThreshold,
                         variant.falseAlarmGain,
                         falseAlarmThresholds(variant),
                         {},
                         variant.curveRuns,
                         {},
                         0.0};
    if (link == "task3") {
        const double gain = variant.detectionGains[0];
        return BenchTask{Setup::Detection, gain,
                         neymanPearsonThreshold(gain, variant.detectionFalseAlarm)};
    }
    if (link == "task4")
        return CurveTask{CurveTask::Curve::Roc,
                         variant.rocGains[0],
                         rocThresholds(variant),
                         {variant.rocGains[1], variant.rocGains[2]},
                         variant.curveRuns,
                         {},
                         0.0};
    if (link == "curve3")
        return detectionAtFalseAlarm(variant);
    return std::nullopt;
}

} // namespace detector::analysis
