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
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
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

std::size_t lineAt(std::string_view text, std::size_t at) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

std::string hexByte(char c) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
    return text;
}

// Why the text is no table of UTF-8 text; empty when it is one.
std::string textProblem(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return "в кодировке UTF-16, а не UTF-8";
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

// Moves past one line end: CRLF, LF or a lone CR.
void skipLineEnd(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == '\r')
        ++at;
    if (at < text.size() && text[at] == '\n')
        ++at;
}

bool isBlank(const std::vector<std::string>& record) {
    return std::all_of(record.begin(), record.end(),
                       [](const std::string& field) { return squeezedSpaces(field).empty(); });
}

std::size_t titlesUnder(std::string_view text, char separator,
                        std::span<const std::string_view> titles) {
    std::size_t at = 0;
    std::size_t found = 0;
    for (const std::string& field : readRecord(text, at, separator))
        if (std::find(titles.begin(), titles.end(), squeezedSpaces(field)) != titles.end())
            ++found;
    return found;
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

namespace {

// The width of the whitespace character at `at`: a space, tab or line break, a no-break space
// (U+00A0) or a narrow no-break space (U+202F); 0 for any other.
std::size_t spaceWidth(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || isLineEnd(c))
        return 1;
    if (c == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0')
        return 2;
    if (c == '\xE2' && at + 2 < text.size() && text[at + 1] == '\x80' && text[at + 2] == '\xAF')
        return 3;
    return 0;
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

std::vector<std::string> readRecord(std::string_view text, std::size_t& at, char separator) {
    const char special[] = {'"', separator, '\r', '\n'};
    const std::string_view specials(special, sizeof special);
    std::vector<std::string> fields(1);
    bool quoted = false;
    while (at < text.size()) {
        const char c = text[at];
        if (quoted) {
            ++at;
            if (c != '"')
                fields.back() += c;
            else if (at < text.size() && text[at] == '"') {
                fields.back() += '"';
                ++at;
            } else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
            ++at;
        } else if (c == separator) {
            fields.emplace_back();
            ++at;
        } else if (isLineEnd(c)) {
            skipLineEnd(text, at);
            break;
        } else {
            const std::size_t end = text.find_first_of(specials, at);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            fields.back().append(text.substr(at, stop - at));
            at = stop;
        }
    }
    return fields;
}

std::variant<CsvTable, CsvProblem> readCsv(std::string_view bytes,
                                           std::span<const std::string_view> titles) {
    if (bytes.starts_with(kByteOrderMark))
        bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return CsvProblem{"файл пуст"};
    if (std::string problem = textProblem(bytes); !problem.empty())
        return CsvProblem{std::move(problem)};
    CsvTable table;
    // The header is the first line with anything in it.
    std::size_t at = 0;
    while (at < bytes.size() && isLineEnd(bytes[at]))
        ++at;
    table.separator = separatorOf(bytes.substr(at), titles);
    std::size_t line = lineAt(bytes, at);
    while (at < bytes.size()) {
        const std::size_t start = at;
        std::vector<std::string> record = readRecord(bytes, at, table.separator);
        const std::size_t recordLine = line;
        line +=
            static_cast<std::size_t>(std::count(bytes.begin() + start, bytes.begin() + at, '\n'));
        if (isBlank(record))
            continue;
        table.records.push_back(std::move(record));
        table.lines.push_back(recordLine);
    }
    // Separators and quotes with nothing between them hold no header either.
    if (table.records.empty())
        return CsvProblem{"файл пуст"};
    return table;
}

} // namespace journal
