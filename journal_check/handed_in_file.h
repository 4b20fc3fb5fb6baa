// Reading a journal file that a student handed in, by its path: only a regular file, only so many
// bytes and only so much work to replay, so that no file can keep the check waiting or fill its
// memory; and why a file is not checked, in Russian.
#pragma once

#include "journal_replay.h"
#include "journal_rows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace journal {

// A journal is a few hundred bytes a row; a file beyond this is no journal.
inline constexpr std::size_t kLargestFile = 64 * 1024 * 1024;

// The file's bytes. A link is followed to what it names; anything but a regular file (a folder,
// a pipe, a device) is refused before a byte is read, and so is a file of more than kLargestFile
// bytes, however many it says it has.
std::variant<std::string, FileProblem> readHandedInFile(const std::string& path);

// The file read as a journal (CSV, .xlsx or .ods, by its bytes, whatever its name) with the
// SHA-256 of its bytes, whose replay asks for no more work than the budget's measurements (as
// replayWork counts them); or why it is not checked.
std::variant<JournalFile, FileProblem>
readJournalFile(const std::string& path, const ReplaySettings& settings, std::uint64_t budget);

// The files a folder holds that may be journals (.csv, .xlsx, .ods in any case), not those in its
// subfolders, as paths in the order of their names; none when the folder cannot be read.
std::vector<std::string> journalsInFolder(const std::string& folder);

// A system error (errno) as the check says it.
std::string systemProblem(int error);

} // namespace journal
