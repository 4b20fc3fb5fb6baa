// What each task link of the manual sets up for a variant: the bench (the setup, K and H) or the
// analysis window's curve page (its curve, K, range and runs).
#pragma once

#include "analysis/variants.h"
#include "model/setup.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace detector::analysis {
#include <vector>

// The main window's setup with K and, for the counting setups, H.
struct BenchTask {
    detector::Setup setup = detector::Setup::Variance;
    double gain = 1;
    std::optional<double> threshold;
};

// The analysis window's curves set up for a task: the curve, its K (and the further K of a
// characteristic), the thresholds it sweeps and the runs; over q = 10/K, the K it sweeps and the
// false-alarm probability that sets each K's threshold.
struct CurveTask {
    enum class Curve { FalseAlarmOverThreshold, Roc, DetectionAtFalseAlarm };
    Curve curve = Curve::FalseAlarmOverThreshold;
    double gain = 1;
    SweptRange thresholds;
    std::vector<double> moreGains;
    int runs = 1;
    SweptRange gains;
    double falseAlarm = 0.0;
};

using TaskSettings = std::variant<BenchTask, CurveTask>;

// The names of the links, as the manual writes them after "action:".
std::span<const std::string_view> taskLinkNames();

// What the link of that name sets up for the variant; none for a name that is not a task link.
std::optional<TaskSettings> taskSettings(std::string_view link, const Variant& variant);

// What is said when a task link cannot be followed: the question for the variant, which sets the
// tasks up; a name that is no task's; a number that is no variant's.
inline constexpr std::string_view kVariantQuestion =
    "Задание настраивается по варианту. Введите номер своего варианта:";
std::string noSuchTaskMessage(std::string_view link);
std::string noSuchVariantMessage(int number);

} // namespace detector::analysis
