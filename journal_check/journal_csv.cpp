/*
 * Prepares a journal's CSV bytes and splits them into records. csvText strips byte-order marks,
 * turns away empty, UTF-16, binary or malformed UTF-8 text, and picks the separator whose first
 * record holds the most known titles. CsvReader walks the text with m_at and m_line: next calls
 * readRecord until a record is not blank, readRecord calls readField until a line ends, and
 * readField hands a field that starts with a quote to readQuoted. squeezedSpaces is used
 * throughout to compare fields regardless of spacing.
 */
#include "journal_csv.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace journal {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence starting at `at`, or 0 when it is not one: overlong forms,
// surrogates and code points beyond U+10FFFF are not.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    // Past the end the lambda gives 0, which lies below every allowed range, so a sequence cut off
    // at the end is rejected.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the allowed range of the second byte
    // C0, C1 and F5 to FF, like a lone continuation byte, fall through to the final else and are
    // rejected.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 needs A0 or above to rule out overlong forms, and ED stops at 9F to rule out the
        // surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 needs 90 or above to rule out overlong forms, and F4 stops at 8F so nothing goes
        // beyond U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// Line ends are LF, CRLF or a lone CR.
std::size_t lineEndsIn(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        count += text[at] == '\n' ||
                 (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
    return count;
}

std::size_t lineAt(std::string_view text, std::size_t at) {
    // Lines are numbered from 1, and so the line of position at is one more than the line ends
    // before it.
    return 1 + lineEndsIn(text.substr(0, at));
}

std::string hexByte(char c) {
    char text[8];
    // Writes the byte as "0x" and two upper-case hex digits, as in "0xC0".
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

// Why the text is no table of UTF-8 text; empty when it is one.
std::string textProblem(std::string_view text) {
    // Checked after the UTF-8 marks are stripped, since a UTF-16 mark would fail the UTF-8 check
    // with a less helpful message.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return "в кодировке UTF-16, а не UTF-8";
    // A NUL byte is valid UTF-8, so it has to be looked for separately before the UTF-8 check.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return "двоичный файл, не текст (нулевой байт в строке " +
               std::to_string(lineAt(text, nul)) + ")";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0)
            return "не в кодировке UTF-8 (байт " + hexByte(text[at]) + " в строке " +
                   std::to_string(lineAt(text, at)) + ")";
        at += length;
    }
    return {};
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The width of the whitespace character at `at`: a space, tab or line break, a no-break space
// (U+00A0) or a narrow no-break space (U+202F); 0 for any other.
std::size_t spaceWidth(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || isLineEnd(c))
        return 1;
    // C2 A0 is U+00A0 in UTF-8, and E2 80 AF is U+202F.
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0')
        return 2;
    if (c == '\xE2' && at + 2 < text.size() && text[at + 1] == '\x80' && text[at + 2] == '\xAF')
        return 3;
    return 0;
}

bool isBlank(const CsvRecord& record) {
    // A record whose fields hold only whitespace counts as blank, whatever the number of fields.
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return squeezedSpaces(field).empty(); });
}

std::size_t titlesUnder(std::string_view text, char separator,
                        std::span<const std::string_view> titles) {
    CsvRecord header;
    // Only the first record that is not blank, read with a fresh reader, is compared with the
    // titles.
    if (!CsvReader(text, separator).next(header))
        return 0;
    return static_cast<std::size_t>(
        std::count_if(header.fields.begin(), header.fields.end(), [&](const std::string& field) {
            return std::find(titles.begin(), titles.end(), squeezedSpaces(field)) != titles.end();
        }));
}

char separatorOf(std::string_view text, std::span<const std::string_view> titles) {
    char best = ';';
    std::size_t most = 0;
    for (const char separator : {';', ',', '\t'})
        if (const std::size_t found = titlesUnder(text, separator, titles); found > most) {
            best = separator;
            most = found;
        }
    return best;
}

} // namespace

std::string squeezedSpaces(std::string_view text) {
    std::string squeezed;
    squeezed.reserve(text.size());
    bool space = false;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t width = spaceWidth(text, at)) {
            space = true;
            at += width;
            continue;
        }
        if (space && !squeezed.empty())
            squeezed += ' ';
        space = false;
        squeezed += text[at++];
    }
    return squeezed;
}

bool CsvReader::next(CsvRecord& record) {
    while (m_at < m_text.size()) {
        readRecord(record);
        // Fields past the kept ones may hold anything.
        if (record.tooWide || !isBlank(record))
            return true;
    }
    return false;
}

void CsvReader::readRecord(CsvRecord& record) {
    record.fields.clear();
    record.tooWide = false;
    // The record keeps the line it starts on; m_line then moves past every line end read,
    // including those inside quoted fields.
    record.line = m_line;
    const std::size_t start = m_at;
    std::string field;
    for (bool more = true; more;) {
        field.clear();
        more = readField(field);
        // Fields beyond kMostFields are read and dropped, which keeps the reader at the right
        // place in the text.
        if (record.fields.size() < kMostFields)
            record.fields.push_back(field);
        else
            record.tooWide = true;
    }
    m_line += lineEndsIn(m_text.substr(start, m_at - start));
}

bool CsvReader::isFieldEnd(std::size_t at) const {
    return at == m_text.size() || m_text[at] == m_separator || isLineEnd(m_text[at]);
}

void CsvReader::skipLineEnd() {
    // CRLF, a lone CR or a lone LF is taken as one line end.
    if (m_at < m_text.size() && m_text[m_at] == '\r')
        ++m_at;
    if (m_at < m_text.size() && m_text[m_at] == '\n')
        ++m_at;
}

bool CsvReader::readField(std::string& field) {
    // Leading spaces are skipped only when looking for a quote; an unquoted field keeps them,
    // since it is copied from m_at.
    const std::size_t quote = m_text.find_first_not_of(' ', m_at);
    // A field such as "a"b, with text after its closing quote, also fails readQuoted and is copied
    // as written, quotes included; whatever readQuoted appended is replaced by the assign.
    if (quote == std::string_view::npos || m_text[quote] != '"' || !readQuoted(quote + 1, field)) {
        // Unquoted, or quoted with no quote to end it: the field as written.
        const std::size_t from =
            quote != std::string_view::npos && m_text[quote] == '"' ? quote : m_at;
        m_at = from;
        while (!isFieldEnd(m_at))
            ++m_at;
        field.assign(m_text.substr(from, m_at - from));
    }
    // A field ended by the end of the text or by a line end returns false, which closes the
    // record; only a separator returns true.
    if (m_at == m_text.size())
        return false;
    if (m_text[m_at] == m_separator) {
        ++m_at;
        return true;
    }
    skipLineEnd();
    return false;
}

bool CsvReader::readQuoted(std::size_t from, std::string& field) {
    for (std::size_t at = from; at < m_text.size();) {
        if (m_text[at] != '"') {
            const std::size_t quote = std::min(m_text.find('"', at), m_text.size());
            field.append(m_text.substr(at, quote - at));
            at = quote;
            continue;
        }
        // A doubled quote stands for one quote and does not end the field.
        if (at + 1 < m_text.size() && m_text[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
        }
        std::size_t end = at + 1;
        while (end < m_text.size() && m_text[end] == ' ')
            ++end;
        if (!isFieldEnd(end))
            return false;
        // Spaces after the closing quote are kept: "a""b" followed by a space and ';' gives the
        // field a"b and a space.
        field.append(m_text.substr(at + 1, end - at - 1));
        m_at = end;
        return true;
    }
    return false;
}

std::variant<CsvText, CsvProblem> csvText(std::string_view bytes,
                                          std::span<const std::string_view> titles) {
    while (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    // Text holding only spaces, tabs and line breaks, or no bytes once the marks are stripped,
    // counts as empty.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return CsvProblem{"файл пуст"};
    if (std::string problem = textProblem(bytes); !problem.empty())
        return CsvProblem{std::move(problem)};
    return CsvText{bytes, separatorOf(bytes, titles)};
}

} // namespace journal
