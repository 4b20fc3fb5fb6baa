// The options of detector-lab: what a start with these arguments does, read before any window
// exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lab {

struct StartOptions {
    enum class Action { Run, Help, Version, Report, Error };

    Action action = Action::Run;
    // The generator's seed for Run; none means the clock.
    std::optional<std::uint32_t> seed;
    // Who makes the session and which variant of the lab, for the journal's header (UTF-8).
    std::string student;
    std::string group;
    std::optional<int> variant;
    // For Run: a saved journal whose session goes on in the window (--journal); empty for a
    // new session.
    std::string journal;
    // For Report: the saved journal (--report) and the PDF to make of it (--output).
    std::string report;
    std::string output;
    // For Error: the one line to print to stderr, without its newline.
    std::string error;
};

// Reads the arguments after the program's name. Only the program's own options are known:
// Qt's (-platform, -style, ...) are errors like any other unknown option.
StartOptions parseCommandLine(const std::vector<std::string_view>& args);

// What --help and --version print, each ending in a newline.
std::string helpText();
std::string versionText();

// What main does for Help, Version and Error: prints the text and gives the exit status.
int finishWithoutWindow(const StartOptions& options);

} // namespace lab
