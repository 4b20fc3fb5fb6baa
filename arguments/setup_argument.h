// The settings of detector-measure's command line: K and H within the bench's limits, and a
// setup with the gain and threshold it may carry itself (SETUP, SETUP@K, SETUP@K@H).
#pragma once

#include "model/setup.h"

#include <optional>
#include <string_view>

namespace arguments {

// The option's value as a gain or a threshold within the limits of the window's entry fields;
// otherwise a UsageError as numberInRange gives.
double gainValue(std::string_view option, std::string_view text);
double thresholdValue(std::string_view option, std::string_view text);

// A setup as the call names it, with the gain and threshold it carries itself, if any.
struct SetupArgument {
    detector::Setup setup = detector::Setup::Variance;
    std::optional<double> gain;
    std::optional<double> threshold;
};

// SETUP, SETUP@K or SETUP@K@H. The gain and threshold are read as --gain and --threshold read
// theirs; a message about one names it by its place, as variance@K or variance@K@H. Throws
// UsageError for an unknown setup, a bad number or a field too many.
SetupArgument setupArgument(std::string_view arg);

} // namespace arguments
