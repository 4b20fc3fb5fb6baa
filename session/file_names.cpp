/*
 * Builds a proposed file name from a document kind and the session's student, group and variant,
 * leaving out the blank ones. The student's first word stays whole and each later word shrinks to
 * its first character and a period.
 */
#include "file_names.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace session {
namespace {

// The bytes of the UTF-8 character that the text starts with.
std::string firstCharacter(const std::string& word) {
    const auto lead = static_cast<unsigned char>(word.front());
    // The lead byte gives the UTF-8 sequence length: below 0x80 one byte, below 0xE0 two, below
    // 0xF0 three, otherwise four; min keeps a cut-off text from being overrun.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return word.substr(0, std::min(length, word.size()));
}

// «Петров Пётр Иванович» → «Петров П. И.».
std::string shortName(const std::string& student) {
    std::istringstream words(student);
    std::string surname;
    words >> surname;
    std::string name = surname;
    for (std::string word; words >> word;)
        name.append(" ").append(firstCharacter(word)).append(".");
    return name;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string safeForFileName(std::string text) {
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20); },
        '-');
    return text;
}

} // namespace

std::string documentName(std::string_view kind, const Session& session) {
    std::vector<std::string> parts;
    if (std::string name = shortName(session.student); !name.empty())
        parts.push_back(std::move(name));
    if (std::string group = trimmed(session.group); !group.empty())
        parts.push_back(std::move(group));
    if (session.variant)
        parts.push_back("вариант " + std::to_string(*session.variant));
    std::string text(kind);
    for (std::size_t i = 0; i < parts.size(); ++i)
        text.append(i == 0 ? " — " : ", ").append(parts[i]);
    return safeForFileName(text);
}

} // namespace session
