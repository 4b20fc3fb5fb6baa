// libFuzzer target: any bytes through the journal's CSV reading and row parsing, as verify reads a
// handed-in file; every separator over the same bytes as records; and each field as a number,
// rounded.
#include "journal_check/cell_numbers.h"
#include "journal_check/journal_csv.h"
#include "journal_check/journal_rows.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto read = journal::readJournal(bytes);
    if (const auto* file = std::get_if<journal::JournalFile>(&read))
        for (const journal::JournalRow& row : file->rows)
            if (row.problem.empty() == std::holds_alternative<std::monostate>(row.replay))
                __builtin_trap(); // a row is either replayable or says why not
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
    return 0;
}
