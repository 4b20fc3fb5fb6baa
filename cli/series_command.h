// detector-measure's series subcommand: counts over a range of thresholds or gains, and ROC
// pairs, drawn by the analysis library and written as an aligned table, CSV or JSON.
#pragma once

#include "analysis/trial_draws.h"

#include <string_view>
#include <vector>

namespace cli {

// Reads the arguments after "series", draws the series and writes it to standard output a
// record at a time; with --help writes usage instead. Throws arguments::UsageError for
// arguments that cannot be used and OutputError when a write fails.
void runSeriesCommand(const std::vector<std::string_view>& args, std::string_view usage);

} // namespace cli
