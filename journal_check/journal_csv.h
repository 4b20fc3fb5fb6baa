// Reading a journal's CSV file as the journal saves it and as a spreadsheet saves it back: with
// or without the byte-order mark, `;`, `,` or tab between fields, quoted or not, CRLF or LF.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace journal {

// A file's records split into fields, quotes taken off; the first record is the header.
struct CsvTable {
    char separator = ';';
    std::vector<std::vector<std::string>> records;
    std::vector<std::size_t> lines; // the file's line where each record starts, from 1
};

// Why a file's bytes are no text table, in Russian, as a line names it after the file.
struct CsvProblem {
    std::string reason;
};

// Splits the bytes into records. The separator is the one of `;`, `,` and tab under which the
// first record holds the most of the given titles (compared as squeezedSpaces gives them). A quoted
// field may hold separators, doubled quotes and line breaks; a quote left open runs to the end of
// the file. Records with nothing in them are left out. A file that is empty, holds a NUL byte or is
// not UTF-8 is a problem.
std::variant<CsvTable, CsvProblem> readCsv(std::string_view bytes,
                                           std::span<const std::string_view> titles);

// The fields of one record, read from `at` up to the end of its line (or of a quoted line break
// beyond it); `at` is left at the start of the next record. Exposed for the table of cases.
std::vector<std::string> readRecord(std::string_view text, std::size_t& at, char separator);

// The text with its whitespace (spaces, tabs, line breaks, no-break spaces) made single
// spaces and none at either end.
std::string squeezedSpaces(std::string_view text);

} // namespace journal
