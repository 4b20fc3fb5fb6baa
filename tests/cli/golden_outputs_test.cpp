// The tool's outputs for a fixed list of commands, recorded once on x86-64 with the x87 unit, must
// come out the same on every processor and with either double-extended arithmetic: readings,
// counts, positions and every cell of a check byte for byte. Only values computed through the C
// library's mathematics (the theory of a probability and the exact intervals) may differ, and by
// at most a few units in the last place.
//
// To record the outputs again (only after a deliberate change of output, on x86-64):
//   DETECTOR_GOLDEN_RECORD=1 build-ci/tests/cli/cli_tests --gtest_filter='GoldenOutputs.*'
#include "model/double_bits.h"
#include "tool_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kGoldenFile = GOLDEN_OUTPUTS;
// The most that a value through the C library's mathematics may move between targets.
constexpr std::int64_t kLargestUlps = 4;
// Whether a field's values come from the C library's mathematics: the theory of a probability, the
// ends of an interval and the threshold held at a false-alarm probability, by their names in JSON,
// CSV and the Russian sheet.
bool isLibraryField(const std::string& name) {
    for (const char* part : {"theory", "low", "high", "threshold", "теори", "(95 %)", "H, мВ"})
        if (name.find(part) != std::string::npos)
            return true;
    return false;
}

struct Command {
    std::string line;   // as written after "$ "; it runs in the folder of the journals
    std::string output; // standard output, then "exit N"
};

// The file holds each command on a line of its own after "$ ", followed by what it printed.
std::vector<Command> readGoldenFile() {
    std::ifstream in(kGoldenFile);
    std::vector<Command> commands;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("$ ", 0) == 0)
            commands.push_back({line.substr(2), {}});
        else if (!commands.empty())
            commands.back().output += line + "\n";
    }
    return commands;
}

// Run in the journals' folder, so that a check names its files as the record does on any machine.
std::string runCommand(const std::string& line) {
    std::vector<std::string> args;
    std::istringstream words(line);
    for (std::string word; words >> word;)
        args.push_back(word);
    const Result r = runTool(args, {.folder = JOURNAL_FIXTURES});
    return r.out + "exit " + std::to_string(r.status) + "\n";
}

// A sheet's lines end in CR LF: outputLines keeps the CR as part of its line.
std::string withoutReturn(std::string line) {
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, separator);)
        cells.push_back(cell);
    return cells;
}

// How many doubles lie between the two, or -1 when either is not a number written in full; the
// sheet writes them with the decimal comma.
std::int64_t ulpsBetween(std::string a, std::string b) {
    std::replace(a.begin(), a.end(), ',', '.');
    std::replace(b.begin(), b.end(), ',', '.');
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    if (*endA != '\0' || *endB != '\0' || !std::isfinite(x) || !std::isfinite(y) ||
        std::signbit(x) != std::signbit(y))
        return -1;
    const auto bitsX = static_cast<std::int64_t>(detector::bitsOfDouble(std::fabs(x)));
    const auto bitsY = static_cast<std::int64_t>(detector::bitsOfDouble(std::fabs(y)));
    return bitsX > bitsY ? bitsX - bitsY : bitsY - bitsX;
}

// Where the JSON string that opens at `open` ends, one past its closing quote.
std::size_t stringEnd(const std::string& line, std::size_t open) {
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            return i + 1;
    }
    return line.size();
}

// The named values of a JSON line as the tool writes it, in order, those of nested objects
// included; an array or object stands as its opening bracket.
std::vector<std::pair<std::string, std::string>> jsonFields(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t i = line.find('"');
    while (i < line.size()) {
        const std::size_t nameEnd = stringEnd(line, i);
        if (nameEnd >= line.size() || line[nameEnd] != ':') {
            i = line.find('"', nameEnd);
            continue;
        }
        const std::string name = line.substr(i + 1, nameEnd - i - 2);
        std::size_t valueEnd = nameEnd + 1;
        if (line[valueEnd] == '"')
            valueEnd = stringEnd(line, valueEnd);
        else if (line[valueEnd] == '[' || line[valueEnd] == '{')
            ++valueEnd;
        else
            valueEnd = std::min(line.find_first_of(",}]", valueEnd), line.size());
        fields.emplace_back(name, line.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        i = line.find('"', valueEnd);
    }
    return fields;
}

// A table's columns: the names in its first line and the character between cells.
struct Header {
    std::vector<std::string> names;
    char separator = ',';
};

// The header of a CSV (",") or sheet (";") output, from its first line; none for other outputs.
Header headerOf(const std::string& firstLine) {
    const char separator = firstLine.find(';') != std::string::npos ? ';' : ',';
    if (firstLine.starts_with("{") || firstLine.find(separator) == std::string::npos ||
        std::isdigit(static_cast<unsigned char>(firstLine[0])))
        return {};
    return {split(withoutReturn(firstLine), separator), separator};
}

// Why two differing lines are more than a library value's last bits apart; empty when they are
// not. `header` names the columns of the table the lines belong to, if any.
std::string lineDifference(const std::string& expected, const std::string& actual,
                           const Header& header, std::int64_t& largestUlps) {
    std::vector<std::pair<std::string, std::string>> want;
    std::vector<std::pair<std::string, std::string>> got;
    if (expected.starts_with("{")) {
        want = jsonFields(expected);
        got = jsonFields(actual);
    } else if (!header.names.empty()) {
        for (const auto& [index, cells] : {std::pair{0, &want}, std::pair{1, &got}}) {
            const auto values =
                split(withoutReturn(index == 0 ? expected : actual), header.separator);
            for (std::size_t i = 0; i < values.size(); ++i)
                cells->emplace_back(i < header.names.size() ? header.names[i] : "", values[i]);
        }
    }
    if (want.empty() || want.size() != got.size())
        return "the line differs";
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == got[i])
            continue;
        const std::string& name = want[i].first;
        const std::int64_t ulps = ulpsBetween(want[i].second, got[i].second);
        if (name != got[i].first || !isLibraryField(name) || ulps < 0)
            return "field " + name + " differs";
        if (ulps > kLargestUlps)
            return "field " + name + " differs by " + std::to_string(ulps) + " units";
        largestUlps = std::max(largestUlps, ulps);
    }
    return {};
}

TEST(GoldenOutputs, EveryTargetPrintsWhatX86Printed) {
    std::vector<Command> commands = readGoldenFile();
    ASSERT_GT(commands.size(), 10u) << kGoldenFile;
    if (std::getenv("DETECTOR_GOLDEN_RECORD")) {
        std::ofstream out(kGoldenFile);
        for (const Command& c : commands)
            out << "$ " << c.line << "\n" << runCommand(c.line);
        GTEST_SKIP() << "recorded " << commands.size() << " outputs into " << kGoldenFile;
    }
    std::int64_t largestUlps = 0;
    for (const Command& c : commands) {
        SCOPED_TRACE(c.line);
        const auto want = outputLines(c.output);
        const auto got = outputLines(runCommand(c.line));
        ASSERT_EQ(got.size(), want.size());
        const Header header = want.empty() ? Header{} : headerOf(want.front());
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (got[i] != want[i]) {
                EXPECT_EQ(lineDifference(want[i], got[i], header, largestUlps), "")
                    << "line " << i + 1 << "\nwant: " << want[i] << "\ngot:  " << got[i];
            }
        }
    }
    std::cout << "largest difference of a library value: " << largestUlps << " ulp\n";
}

} // namespace
