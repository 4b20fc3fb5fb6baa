/*
 * Turns a semicolon-separated text into a list of gains, or into the first fault and the part that
 * caused it. The text is split into trimmed, non-empty parts, and their count is checked against
 * maxCount before any part is read. Each part is then read as a number and must lie within [0,
 * maxGain].
 */
#include "gain_list.h"

#include "command_arguments.h"

#include <optional>

namespace arguments {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view spaces = " \t\r\n";
    const std::size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

std::vector<std::string_view> nonEmptyParts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (const std::string_view field : splitFields(text, ';'))
        if (!trimmed(field).empty())
            parts.push_back(trimmed(field));
    return parts;
}

GainList failure(GainListError error, std::string_view part, std::size_t count = 0) {
    GainList list;
    list.error = error;
    list.part = part;
    list.count = count;
    return list;
}

} // namespace

GainList parseGainList(std::string_view text, double maxGain, std::size_t maxCount) {
    const std::vector<std::string_view> parts = nonEmptyParts(text);
    // The count is checked before any part is read, so "x;y;z" with maxCount 2 reports TooMany
    // rather than NotANumber.
    if (parts.size() > maxCount)
        return failure(GainListError::TooMany, {}, parts.size());
    GainList list;
    for (const std::string_view part : parts) {
        std::string withFullStop(part);
        // Only the first comma becomes a full stop: "3,5" reads as 3.5, while "3,5,1" reaches
        // parseNumber as "3.5,1".
        if (const std::size_t comma = withFullStop.find(','); comma != std::string::npos)
            withFullStop[comma] = '.';
        const std::optional<double> gain = parseNumber(withFullStop);
        if (!gain)
            return failure(GainListError::NotANumber, part);
        if (*gain < 0.0 || *gain > maxGain)
            return failure(GainListError::OutOfRange, part);
        list.gains.push_back(*gain);
    }
    return list;
}

} // namespace arguments
