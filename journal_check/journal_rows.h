// A journal file (CSV, or a workbook's first sheet) as typed rows: each bench row with its seed,
// generator position, setup, K, H and readings as written; each series row with its seed, command
// and total; and for each row that cannot be replayed, why. Columns are found by their header
// titles in any order.
#pragma once

#include "cell_numbers.h"
#include "model/setup.h"
#include "session/journal_format.h"
#include "session/session.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace journal {

// A reading of a bench row: the cell's text as written and its digits.
struct ShownValue {
    std::string text;
    Digits digits;
};

// A measurement of the main window, replayed from its seed and position.
struct BenchRow {
    // The setup, K, H and generator position as the row writes them; the reading is the
    // replay's to give, the row's own are the texts below.
    detector::Measurement measurement;
    ShownValue recorder;
    ShownValue trials;
    ShownValue counter;
};

// A run of the analysis window, replayed by its command; words are the command's arguments after
// "detector-measure series".
struct SeriesRow {
    session::Series::Kind kind = session::Series::Kind::FalseAlarmOverThreshold;
    std::string command;
    std::vector<std::string> words;
    std::int64_t total = 0;
    std::string totalText;
};

struct JournalRow {
    std::size_t line = 0; // where the row starts in the file, from 1
    std::string number;   // the «№» cell as written
    std::string time;     // the «Время» cell as written
    std::uint32_t seed = 0;
    std::variant<std::monostate, BenchRow, SeriesRow> replay; // nothing when it cannot be
    std::string problem; // why the row cannot be replayed, when it cannot
    // As the student typed them, the mark that keeps a spreadsheet from running them taken off.
    std::string student;
    std::string group;
    std::string variant;
    // Every journal cell of the row as written, whitespace squeezed, by its column; empty where
    // the file has no such column. The cells that follow from the readings are checked against
    // these.
    std::array<std::string, session::kColumnCount> cells;
};

// Where a cell stands in its file.
struct CellPlace {
    std::size_t line = 0;
    std::string column; // the journal's title of the column, or «столбец N» for any other
};

// How many of a file's cells that would run as formulas it names; the others it counts.
inline constexpr std::size_t kNamedFormulaCells = 10;

struct JournalFile {
    std::vector<JournalRow> rows;
    // The file's student, group and variant: each distinct text of its rows in order, joined.
    std::string student;
    std::string group;
    std::string variant;
    // The cells of the file, header included, that a spreadsheet would run as formulas: the
    // first kNamedFormulaCells of them, and how many there are.
    std::vector<CellPlace> formulaCells;
    std::size_t formulaCellCount = 0;
    // The SHA-256 of the file's bytes in hexadecimal, when it was read from a file.
    std::string sha256;
};

// The most rows a file may hold: far more than one session makes, and few enough that their
// replay stays within what a check may take (see journal_replay.h).
inline constexpr std::size_t kMostRows = 100000;

// Why a file is no journal (empty, not text, not UTF-8, no journal header, too many rows or
// fields), or is not checked, in Russian.
struct FileProblem {
    std::string reason;
    bool tooMuchWork = false; // its replay would take more than the check was told to allow
};

// Reads a journal's bytes (CSV text, or a workbook's first sheet) into typed rows. A file that is
// no journal is a problem; a row that cannot be replayed (no seed, a malformed cell) keeps its
// problem and the others go on.
std::variant<JournalFile, FileProblem> readJournal(std::string_view bytes);

} // namespace journal
