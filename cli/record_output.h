// Output written a whole record at a time, where the first failed write ends the output.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A write that the system refused; error is its errno value.
struct OutputError {
    int error = 0;
};

// Writes one record (a line, or the whole help text) to the descriptor, in one piece where the
// system allows. At the first failure it takes back the part of the record already written when
// that part ends a regular file, so the file ends at a whole record, and throws OutputError.
// A pipe whose reader has gone raises SIGPIPE as for any program.
void writeRecord(int fd, std::string_view record);

// The cause of a failed write as the tool reports it, in Russian; the system's own text for a
// cause without one of ours.
std::string outputFailureReason(int error);

} // namespace cli
