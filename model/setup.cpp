/*
 * Keeps each setup's key and title, found by the setup's enumerator value, and sends a setup's
 * measurement to the model's own procedure, packing what it returns into a Reading.
 */
#include "setup.h"

#include "detector_model.h"

namespace detector {
namespace {

struct SetupName {
    std::string_view key;
    std::string_view title;
};

// By the setup's place in kSetupList.
constexpr std::array<SetupName, 3> kSetupNames = {{
    {"variance", "Измерение дисперсии"},
    {"false-alarm", "Вероятность ложной тревоги"},
    {"detection", "Вероятность правильного обнаружения"},
}};

} // namespace

int setupIndex(Setup setup) {
    // The enumerator's value is its place in kSetupList and in kSetupNames, so the three must keep
    // the same order.
    return static_cast<int>(setup);
}

std::optional<Setup> setupAt(int index) {
    // -1 (no item) and any index past the list give no setup.
    if (index < 0 || index >= static_cast<int>(kSetupList.size()))
        return std::nullopt;
    return kSetupList[static_cast<std::size_t>(index)];
}

std::string_view setupKey(Setup setup) {
    return kSetupNames[static_cast<std::size_t>(setupIndex(setup))].key;
}

std::string_view setupTitle(Setup setup) {
    return kSetupNames[static_cast<std::size_t>(setupIndex(setup))].title;
}

std::optional<Setup> setupByKey(std::string_view key) {
    for (const Setup setup : kSetupList)
        if (setupKey(setup) == key)
            return setup;
    return std::nullopt;
}

Reading measure(DetectorModel& model, Setup setup) {
    switch (setup) {
    case Setup::Variance:
        return {model.MeasureVariance(), 1, 0};
    case Setup::FalseAlarm:
        return {0.0, model.FTrialCount, model.CountFalseAlarms()};
    case Setup::Detection:
        return {0.0, model.FTrialCount, model.CountDetections()};
    }
    // Reached only for a value outside the enumerators; gives an empty Reading.
    return {};
}

Reading measure(DetectorModel& model, Setup setup, Settings settings) {
    model.use(settings);
    return measure(model, setup);
}

} // namespace detector
