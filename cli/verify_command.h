// detector-measure's verify subcommand: replays every row of journal files that students hand
// in and says of each whether it matches, with a summary per file and the warnings across files.
#pragma once

#include <string_view>
#include <vector>

namespace cli {

// Reads the arguments after "verify" ([--json] [--rows] [--sheet FILE] [--threads N] [--budget N]
// FILE|DIR...), checks the
// files and writes the verdicts to standard output; a file that cannot be read, or whose replay
// would take more than the budget's measurements, gets one line on standard error. Returns the exit
// status: 0 when every checked row matches, 1 when any row does not match or cannot be checked or a
// file has no rows, 2 when a file is not checked. Throws arguments::UsageError for arguments that
// cannot be used and OutputError when a write fails.
int runVerifyCommand(const std::vector<std::string_view>& args, std::string_view usage);

} // namespace cli
