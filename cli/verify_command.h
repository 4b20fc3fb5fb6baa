// detector-measure's verify subcommand: replays every row of journal files that students hand
// in, grades each file on one line of the students' table, and says of each row whether it matches,
// with a summary per file and the warnings across files.
#pragma once

#include <string_view>
#include <vector>

namespace cli {

// Reads the arguments after "verify" ([--json] [--rows] [--sheet FILE] [--threads N]
// [--budget N] FILE|DIR...), checks the files (a folder's .csv, .xlsx and .ods in name order) and
// writes the students' table, then each file's rows that do not simply match, to standard output;
// a file that cannot be read, or whose replay would take more than the budget's measurements, gets
// one line on standard error. Returns the exit status: 0 when every journal is genuine, 1 when any
// is not (edited, copied, cut, not one session's, or with rows that cannot be checked), 2 when a
// file is not checked or the sheet cannot be written. Throws arguments::UsageError for arguments
// that cannot be used and OutputError when a write fails.
int runVerifyCommand(const std::vector<std::string_view>& args, std::string_view usage);

} // namespace cli
