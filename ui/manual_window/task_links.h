// What each task link of the manual sets up for a variant: the bench (the setup, K and H) or the
// analysis window's curve page (its curve, K, range and runs).
#pragma once

#include "curve_page.h"
#include "setup.h"
#include "variants.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The main window's setup with K and, for the counting setups, H.
struct BenchTask {
    detector::Setup setup = detector::Setup::Variance;
    double gain = 1;
    std::optional<double> threshold;
};

using TaskSettings = std::variant<BenchTask, CurvePage::Settings>;

// The names of the links, as the manual writes them after "action:".
QStringList taskLinkNames();

// What the link of that name sets up for the variant; none for a name that is not a task link.
std::optional<TaskSettings> taskSettings(const QString& link,
                                         const detector::analysis::Variant& variant);
