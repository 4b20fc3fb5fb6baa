// libFuzzer target: any bytes through the journal's reading and row parsing, as verify reads a
// handed-in file; every separator over the same bytes as records; each field as a number,
// rounded; and the same bytes as the sheet of a workbook. The first byte chooses: the bytes as a
// file, or the rest as the parts of an .xlsx (sheet, then shared strings after a NUL byte) or the
// content of an .ods, packed into a ZIP archive here, so that mutations reach the XML readers
// rather than break the archive's checksums.
#include "journal_check/cell_numbers.h"
#include "journal_check/journal_csv.h"
#include "journal_check/journal_rows.h"
#include "stored_zip.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kWorkbook =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"a\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
constexpr std::string_view kRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

std::string workbookOf(char kind, std::string_view rest) {
    if (kind == 1) {
        const std::size_t split = std::min(rest.find('\0'), rest.size());
        const std::string_view sheet = rest.substr(0, split);
        const std::string_view shared = rest.substr(std::min(split + 1, rest.size()));
        return testzip::storedZip({{"xl/workbook.xml", kWorkbook},
                                   {"xl/_rels/workbook.xml.rels", kRelationships},
                                   {"xl/sharedStrings.xml", shared},
                                   {"xl/worksheets/sheet1.xml", sheet}});
    }
    return testzip::storedZip({{"content.xml", rest}});
}

void readRecords(std::string_view bytes) {
    for (const char separator : {';', ',', '\t'}) {
        journal::CsvReader reader(bytes, separator);
        std::size_t line = 0;
        for (journal::CsvRecord record; reader.next(record); line = record.line) {
            // Records come in the file's order, each within its bounds.
            if (record.line <= line || record.fields.size() > journal::kMostFields)
                __builtin_trap();
            for (const std::string& field : record.fields) {
                (void)journal::cellNumber(field);
                if (const auto digits = journal::cellDigits(field))
                    (void)journal::decimalText(journal::roundedTo(*digits, digits->lastPlace + 1));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char kind = static_cast<char>(data[0] % 3);
    const std::string workbook = kind == 0 ? std::string() : workbookOf(kind, rest);
    const std::string_view bytes = kind == 0 ? rest : std::string_view(workbook);
    const auto read = journal::readJournal(bytes);
    if (const auto* file = std::get_if<journal::JournalFile>(&read)) {
        std::size_t line = 0;
        for (const journal::JournalRow& row : file->rows) {
            if (row.problem.empty() == std::holds_alternative<std::monostate>(row.replay))
                __builtin_trap(); // a row is either replayable or says why not
            if (row.line <= line)
                __builtin_trap(); // rows come in the file's or the sheet's order
            line = row.line;
        }
    }
    if (kind == 0)
        readRecords(rest);
    return 0;
}
