/*
 * Reads K and H options and SETUP, SETUP@K or SETUP@K@H arguments, bounding each number through
 * numberInRange.
 */
#include "setup_argument.h"

#include "command_arguments.h"

#include <string>
#include <vector>

namespace arguments {

double gainValue(std::string_view option, std::string_view text) {
    return numberInRange(option, text, 0, detector::kMaxGain);
}

double thresholdValue(std::string_view option, std::string_view text) {
    // The lower bound is 0 here, unlike series --threshold, which accepts values down to
    // -kMaxThreshold.
    return numberInRange(option, text, 0, detector::kMaxThreshold);
}

namespace {

detector::Setup knownSetup(std::string_view key) {
    if (const std::optional<detector::Setup> setup = detector::setupByKey(key))
        return *setup;
    throw UsageError{"неизвестная установка " + quotedArgument(key) +
                     "; допускаются variance, false-alarm, detection"};
}

} // namespace

SetupArgument setupArgument(std::string_view arg) {
    const std::vector<std::string_view> fields = splitFields(arg, '@');
    SetupArgument setup;
    // The setup name is checked before the field count, so "foo@1@2@3" reports an unknown setup,
    // not an extra field.
    setup.setup = knownSetup(fields[0]);
    if (fields.size() > 3)
        throw UsageError{"лишнее поле в " + quotedArgument(arg) +
                         "; допускаются SETUP, SETUP@K и SETUP@K@H"};
    const std::string key(fields[0]);
    // The option name passed on, such as "variance@K", is what a number or range message names.
    if (fields.size() > 1)
        setup.gain = gainValue(key + "@K", fields[1]);
    if (fields.size() > 2)
        setup.threshold = thresholdValue(key + "@K@H", fields[2]);
    return setup;
}

} // namespace arguments
