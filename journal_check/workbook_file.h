// The first sheet of a workbook that a spreadsheet saved (.xlsx or .ods) as records of cells,
// each as the workbook stores it: a number as its number's text (full stop, exponent), text as
// text. The archive is read by libzip and its XML by expat, both from the bytes in memory, with
// the file's limits on what they may unpack.
#pragma once

#include "journal_csv.h"

#include <string_view>
#include <variant>
#include <vector>

namespace journal {

// Whether the bytes are a ZIP archive, as both kinds of workbook are.
bool isZipArchive(std::string_view bytes);

// The rows of the workbook's first sheet that hold anything, in order, each with its row number as
// its line; or why the bytes are no workbook that can be read.
std::variant<std::vector<CsvRecord>, CsvProblem> workbookRecords(std::string_view bytes);

} // namespace journal
