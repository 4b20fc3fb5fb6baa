// The words of a `detector-measure series` command read as the series they ask for: the kind,
// the seed, the runs, one setting swept over FROM:TO:STEP and the other held, the threads and
// the output's form. The tool, the journal's check and the reopening of a journal all read a
// series command by these words.
#pragma once

#include "analysis/trial_draws.h"
#include "analysis/value_range.h"

#include <string_view>
#include <vector>

namespace arguments {

// How the series command writes its table: aligned for people, CSV or JSON for scripts, or as a
// sheet for a Russian-locale spreadsheet.
enum class SeriesFormat { Table, Csv, Json, Sheet };

struct SeriesArguments {
    detector::analysis::SeriesRequest request; // none with --help
    // The swept setting's FROM:TO:STEP as the words give it; the request holds its values.
    detector::analysis::SweptRange swept;
    SeriesFormat format = SeriesFormat::Table;
    bool help = false;
};

// Reads the arguments after "series" (the seed from the clock when they give none). Throws
// UsageError for arguments that cannot be used.
SeriesArguments readSeriesArguments(const std::vector<std::string_view>& args);

// The series that the arguments after "series" ask for; throws UsageError as
// readSeriesArguments does, and for --help, which asks for no series.
detector::analysis::SeriesRequest seriesRequest(const std::vector<std::string_view>& args);

} // namespace arguments
