/*
 * Maps each task link of the manual to what it sets up for a variant. The links task1, task2 and
 * task3 give a BenchTask: a setup, a K and an optional H. The links curve2, task4 and curve3 give
 * a curve page's settings, and their thresholds come from the analysis helpers. taskLinkNames
 * lists exactly the names that taskSettings answers, in the manual's order.
 */
#include "task_links.h"

#include <algorithm>

using detector::Setup;
using namespace detector::analysis;

QStringList taskLinkNames() {
    return {QStringLiteral("task1"), QStringLiteral("task2"), QStringLiteral("curve2"),
            QStringLiteral("task3"), QStringLiteral("task4"), QStringLiteral("curve3")};
}

namespace {

// Task 3's K, every one a multiple of 0,5, as one range from the least to the largest in steps
// of 0,5, each K at the Neyman–Pearson threshold of the task's false-alarm probability.
CurveTask detectionAtFalseAlarm(const Variant& variant) {
    // detectionGains must not be empty, because both iterators are dereferenced below. Example:
    // gains {2, 1, 3} give a range from 1 to 3 in steps of 0,5, which is 1, 1,5, 2, 2,5 and 3.
    const auto [least, largest] =
        std::minmax_element(variant.detectionGains.begin(), variant.detectionGains.end());
    CurveTask task;
    task.curve = CurveTask::Curve::DetectionAtFalseAlarm;
    task.gain = *least;
    task.runs = variant.curveRuns;
    task.gains = {*least, *largest, 0.5};
    task.falseAlarm = variant.detectionFalseAlarm;
    return task;
}

} // namespace

// The names are compared one by one, and any other name falls through to nullopt. The branches
// index the variant's gain lists directly, so task1 and task3 need a first gain in their lists and
// task4 needs three ROC gains.
std::optional<TaskSettings> taskSettings(const QString& link, const Variant& variant) {
    if (link == u"task1")
        return BenchTask{Setup::Variance, variant.varianceGains[0], std::nullopt};
    if (link == u"task2")
        return BenchTask{Setup::FalseAlarm, variant.falseAlarmGain,
                         falseAlarmThresholds(variant).from};
    if (link == u"curve2")
        return CurveTask{CurveTask::Curve::FalseAlarmOverThreshold,
                         variant.falseAlarmGain,
                         falseAlarmThresholds(variant),
                         {},
                         variant.curveRuns,
                         {},
                         0.0};
    // The bench starts at the Neyman–Pearson H for the first detection K and the variant's
    // false-alarm probability, so the measurement matches the task as set.
    if (link == u"task3") {
        const double gain = variant.detectionGains[0];
        return BenchTask{Setup::Detection, gain,
                         neymanPearsonThreshold(gain, variant.detectionFalseAlarm)};
    }
    // The first ROC gain is the curve's K. The second and third fill the member that curve2 leaves
    // empty.
    if (link == u"task4")
        return CurveTask{CurveTask::Curve::Roc,
                         variant.rocGains[0],
                         rocThresholds(variant),
                         {variant.rocGains[1], variant.rocGains[2]},
                         variant.curveRuns,
                         {},
                         0.0};
    if (link == u"curve3")
        return detectionAtFalseAlarm(variant);
    return std::nullopt;
}
