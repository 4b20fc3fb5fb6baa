#include "verify_command.h"

#include "arguments/command_arguments.h"
#include "journal_check/handed_in_file.h"
#include "journal_check/journal_replay.h"
#include "model/measure_path.h"
#include "model/ordered_pieces.h"
#include "record_output.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace cli {
namespace {

using arguments::quotedArgument;
using arguments::UsageError;
using journal::CheckedFile;
using journal::Outcome;
using journal::Verdict;

struct VerifyOptions {
    bool json = false;
    bool help = false;
    std::optional<unsigned> threads;
    std::uint64_t budget = journal::kDefaultWorkBudget;
    std::vector<std::string> files;
};

VerifyOptions parseVerifyArguments(const std::vector<std::string_view>& args) {
    VerifyOptions options;
    bool onlyFiles = false;
    for (arguments::ArgumentList list(args); list.next();) {
        const std::string_view arg = list.name();
        if (onlyFiles)
            options.files.emplace_back(list.argument());
        else if (list.isFlag("--"))
            onlyFiles = true;
        else if (list.isFlag("--help"))
            options.help = true;
        else if (list.isFlag("--json"))
            options.json = true;
        else if (arg == "--threads")
            options.threads = arguments::threadsValue(arg, list.value());
        else if (arg == "--budget")
            options.budget = arguments::wholeInRange(arg, list.value(), 1, UINT64_MAX);
        else if (arg.starts_with("-") && arg.size() > 1)
            throw UsageError{"verify: неизвестный параметр " + quotedArgument(list.argument())};
        else
            options.files.emplace_back(arg);
    }
    if (!options.help && options.files.empty())
        throw UsageError{"verify: не указан ни один файл журнала"};
    if (!options.threads)
        options.threads = arguments::threadsFromEnvironment().value_or(detector::hardwareThreads());
    return options;
}

std::string jsonString(std::string_view text) {
    std::string json = "\"";
    json += arguments::jsonText(text);
    return json += '"';
}

// A line of the text output: what it shows of a handed-in file (names, cells) may hold control
// characters, which reach the terminal only as escapes.
std::string textLine(std::string_view text) {
    return arguments::shownText(text) + "\n";
}

std::string_view outcomeKey(Outcome outcome) {
    switch (outcome) {
    case Outcome::Match:
        return "match";
    case Outcome::Mismatch:
        return "mismatch";
    case Outcome::Unchecked:
        break;
    }
    return "unchecked";
}

std::string rowLine(const VerifyOptions& options, const std::string& name,
                    const journal::JournalRow& row, const Verdict& verdict) {
    if (options.json) {
        std::string line = "{\"type\":\"row\",\"file\":" + jsonString(name) +
                           ",\"line\":" + std::to_string(row.line) +
                           ",\"number\":" + jsonString(row.number) + ",\"verdict\":\"" +
                           std::string(outcomeKey(verdict.outcome)) + "\"";
        if (verdict.outcome == Outcome::Unchecked)
            line += ",\"reason\":" + jsonString(verdict.reason);
        if (!verdict.precisionNote.empty())
            line += ",\"precision_warning\":" + jsonString(verdict.precisionNote);
        if (!verdict.variantNote.empty())
            line += ",\"variant_warning\":" + jsonString(verdict.variantNote);
        if (verdict.outcome == Outcome::Mismatch) {
            line += ",\"differences\":[";
            for (std::size_t i = 0; i < verdict.differences.size(); ++i) {
                const journal::Difference& d = verdict.differences[i];
                line += std::string(i ? "," : "") + "{\"what\":" + jsonString(d.what) +
                        ",\"journal\":" + jsonString(d.journal) +
                        ",\"replay\":" + jsonString(d.replay) + "}";
            }
            line += "]";
        }
        return line + "}\n";
    }
    const std::string detail = journal::verdictDetail(verdict);
    return textLine("  № " + (row.number.empty() ? std::string("—") : row.number) + " (строка " +
                    std::to_string(row.line) +
                    "): " + std::string(journal::outcomeWord(verdict.outcome)) +
                    (detail.empty() ? "" : " — " + detail));
}

std::string summaryLine(const VerifyOptions& options, const CheckedFile& file) {
    const journal::FileCounts counts = journal::countVerdicts(file.verdicts);
    const journal::JournalFile& j = file.journal;
    if (options.json)
        return "{\"type\":\"file\",\"file\":" + jsonString(file.name) +
               ",\"student\":" + jsonString(j.student) + ",\"group\":" + jsonString(j.group) +
               ",\"variant\":" + jsonString(j.variant) +
               ",\"rows\":" + std::to_string(counts.rows) +
               ",\"checked\":" + std::to_string(counts.checked) +
               ",\"matching\":" + std::to_string(counts.matching) +
               ",\"mismatching\":" + std::to_string(counts.mismatching) +
               ",\"unchecked\":" + std::to_string(counts.unchecked) + "}\n";
    return textLine("Итог " + file.name + ": " + journal::summaryText(file));
}

// A warning about one file (named in JSON) or across files.
std::string warningLine(const VerifyOptions& options, const std::string& warning,
                        const std::string* file = nullptr) {
    if (!options.json)
        return textLine("Внимание: " + warning);
    std::string line = "{\"type\":\"warning\"";
    if (file)
        line += ",\"file\":" + jsonString(*file);
    return line + ",\"text\":" + jsonString(warning) + "}\n";
}

journal::ReplaySettings replaySettings(const VerifyOptions& options) {
    journal::ReplaySettings settings;
    settings.threads = *options.threads;
    settings.path = detector::measurePathFromEnvironment();
    return settings;
}

// Replays one file's rows, writing each verdict as soon as it and those before it are known.
void checkFile(const VerifyOptions& options, const journal::ReplaySettings& settings,
               CheckedFile& file) {
    if (!options.json)
        writeRecord(STDOUT_FILENO, textLine("Файл " + file.name));
    journal::replayRows(file.journal.rows, settings, [&](std::size_t index, const Verdict& v) {
        file.verdicts.push_back(v);
        writeRecord(STDOUT_FILENO, rowLine(options, file.name, file.journal.rows[index], v));
        return true;
    });
    writeRecord(STDOUT_FILENO, summaryLine(options, file));
    for (const std::string& warning : journal::fileWarnings(file))
        writeRecord(STDOUT_FILENO, warningLine(options, warning, &file.name));
}

void reportUnreadable(const VerifyOptions& options, const std::string& name,
                      const std::string& reason) {
    if (options.json)
        writeRecord(STDOUT_FILENO, "{\"type\":\"file\",\"file\":" + jsonString(name) +
                                       ",\"error\":" + jsonString(reason) + "}\n");
    writeRecord(STDERR_FILENO, textLine("detector-measure verify: " + name + ": " + reason));
}

} // namespace

int runVerifyCommand(const std::vector<std::string_view>& args, std::string_view usage) {
    const VerifyOptions options = parseVerifyArguments(args);
    if (options.help) {
        writeRecord(STDOUT_FILENO, usage);
        return 0;
    }
    const journal::ReplaySettings settings = replaySettings(options);
    std::vector<CheckedFile> files;
    bool unreadable = false;
    for (const std::string& name : options.files) {
        auto read = journal::readJournalFile(name, settings, options.budget);
        if (const auto* problem = std::get_if<journal::FileProblem>(&read)) {
            reportUnreadable(options, name,
                             problem->reason + (problem->tooMuchWork
                                                    ? "; проверить его можно с --budget N"
                                                    : ""));
            unreadable = true;
            continue;
        }
        files.push_back({name, std::move(std::get<journal::JournalFile>(read)), {}});
        checkFile(options, settings, files.back());
    }
    for (const std::string& warning : journal::crossFileWarnings(files))
        writeRecord(STDOUT_FILENO, warningLine(options, warning));
    if (unreadable)
        return 2;
    for (const CheckedFile& file : files)
        if (!journal::countVerdicts(file.verdicts).passes())
            return 1;
    return 0;
}

} // namespace cli
