#include "quoted_argument.h"

#include <cstdint>
#include <cstdio>

namespace arguments {
namespace {

// One character of the argument: the bytes it takes and how a message shows it.
struct ShownCharacter {
    std::size_t bytes = 1;
    std::string text;
    std::size_t width = 1;
};

std::string hexEscape(const char* format, std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return text;
}

// The code point of a well-formed UTF-8 sequence at the start of text, with its length;
// length 0 when the bytes there are not one (a stray, truncated, overlong or surrogate form).
struct Decoded {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

Decoded decodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    std::uint32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {};
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return {};
    return {codePoint, length};
}

// Characters that move the cursor, change the terminal's state or the direction of the text.
bool needsEscape(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// How a character is written: inside a quoted argument, as text shown on its own, or inside a
// JSON string.
enum class Form { Quoted, Shown, Json };

std::string escapeOf(std::uint32_t c, LineEscapes lineEscapes) {
    if (lineEscapes == LineEscapes::Named) {
        if (c == '\n')
            return "\\n";
        if (c == '\t')
            return "\\t";
        if (c == '\r')
            return "\\r";
    }
    return c < 0x80 ? hexEscape("\\x%02x", c) : hexEscape("\\u%04x", c);
}

ShownCharacter nextCharacter(std::string_view rest, LineEscapes lineEscapes, Form form) {
    const Decoded decoded = decodeUtf8(rest);
    if (decoded.length == 0) {
        // JSON has no escape for a byte: the backslash of the text "\xff" is escaped instead.
        const std::string text = hexEscape(form == Form::Json ? "\\\\x%02x" : "\\x%02x",
                                           static_cast<unsigned char>(rest[0]));
        return {1, text, text.size()};
    }
    const std::uint32_t c = decoded.codePoint;
    if ((c == '"' || c == '\\') && form != Form::Shown)
        return {1, std::string("\\") + static_cast<char>(c), 2};
    if (needsEscape(c)) {
        const std::string text =
            form == Form::Json ? hexEscape("\\u%04x", c) : escapeOf(c, lineEscapes);
        return {decoded.length, text, text.size()};
    }
    return {decoded.length, std::string(rest.substr(0, decoded.length)), 1};
}

} // namespace

std::string quotedArgument(std::string_view argument, LineEscapes lineEscapes) {
    std::string shown = "\"";
    std::size_t width = 0;
    while (!argument.empty()) {
        const ShownCharacter next = nextCharacter(argument, lineEscapes, Form::Quoted);
        if (width + next.width > kShownArgumentLength) {
            shown += "…";
            break;
        }
        shown += next.text;
        width += next.width;
        argument.remove_prefix(next.bytes);
    }
    return shown + '"';
}

namespace {

std::string escaped(std::string_view text, LineEscapes lineEscapes, Form form) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const ShownCharacter next = nextCharacter(text, lineEscapes, form);
        shown += next.text;
        text.remove_prefix(next.bytes);
    }
    return shown;
}

} // namespace

std::string shownText(std::string_view text, LineEscapes lineEscapes) {
    return escaped(text, lineEscapes, Form::Shown);
}

std::string jsonText(std::string_view text) {
    return escaped(text, LineEscapes::Coded, Form::Json);
}

} // namespace arguments
