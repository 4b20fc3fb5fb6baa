// Reading a journal's CSV file as the journal saves it and as a spreadsheet reads it: with or
// without the byte-order mark, `;`, `,` or tab between fields, quoted or not, CRLF, LF or CR.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace journal {

// A journal has 23 columns; a record with more fields than this is no journal's, and the fields
// past it are not kept, so that a line of nothing but separators cannot fill the memory.
inline constexpr std::size_t kMostFields = 1000;

// One record of the file: its fields with the quoting taken off.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0; // the file's line where the record starts, from 1
    bool tooWide = false; // it has more than kMostFields fields
};

// Why a file's bytes are no text table, in Russian, as a line names it after the file.
struct CsvProblem {
    std::string reason;
};

// The records of a text, one at a time, split as a spreadsheet splits them. A field that starts
// with a quote (after spaces, if any) is quoted: in it a doubled quote is a quote, and separators
// and line breaks are text, up to the quote that is followed by nothing but spaces before a
// separator, a line end or the end of the text; those spaces stay in the field. A quoted field
// that no such quote ends is taken as written, from its quote up to the next separator or line
// end. A quote anywhere else is an ordinary character. Line ends are CRLF, LF or a lone CR.
// Every byte is read a bounded number of times: a quoted field that runs on past the start of
// another takes that one's leading quotes in pairs, so the other, begun a quote later, ends where
// they end.
class CsvReader {
public:
    CsvReader(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    // Reads the next record with anything in it (or too wide to tell); false at the end of the
    // text.
    bool next(CsvRecord& record);

private:
    void readRecord(CsvRecord& record);
    // Reads the field at m_at and moves past the separator after it; false when the record
    // ends with it.
    bool readField(std::string& field);
    // The text of a quoted field whose quote stands just before `from`, with m_at moved to the
    // separator or line end after it; false when no quote ends it.
    bool readQuoted(std::size_t from, std::string& field);
    bool isFieldEnd(std::size_t at) const;
    void skipLineEnd();

    std::string_view m_text;
    char m_separator;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
};

// The bytes as text ready to be read as records, and the separator to read them with.
struct CsvText {
    std::string_view text;
    char separator = ';';
};

// Takes off the byte-order mark (written twice, it is still one) and chooses the separator: the
// one of `;`, `,` and tab under which the first record holds the most of the given titles
// (compared as squeezedSpaces gives them). A file that is empty, holds a NUL byte or is not UTF-8
// is a problem.
std::variant<CsvText, CsvProblem> csvText(std::string_view bytes,
                                          std::span<const std::string_view> titles);

// The text with its whitespace (spaces, tabs, line breaks, no-break spaces) made single
// spaces and none at either end.
std::string squeezedSpaces(std::string_view text);

} // namespace journal
