#include "task_links.h"

using detector::Setup;
using namespace detector::analysis;

QStringList taskLinkNames() {
    return {QStringLiteral("task1"), QStringLiteral("task2"), QStringLiteral("curve2"),
            QStringLiteral("task3"), QStringLiteral("task4")};
}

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
                         variant.curveRuns};
    if (link == u"task3") {
        const double gain = variant.detectionGains[0];
        return BenchTask{Setup::Detection, gain,
                         neymanPearsonThreshold(gain, variant.detectionFalseAlarm)};
    }
    if (link == u"task4")
        return CurveTask{CurveTask::Curve::Roc,
                         variant.rocGains[0],
                         rocThresholds(variant),
                         {variant.rocGains[1], variant.rocGains[2]},
                         variant.curveRuns};
    return std::nullopt;
}
