/*
 * Turns a saved journal back into a session that can be continued, and says where that session
 * resumes. reopenJournal reads the bytes with readJournal and refuses an empty journal or one
 * whose estimated replay exceeds the default work budget. Only then does sessionOf require every
 * row to be readable, every bench row to share one seed, and each row's replay to match before its
 * entry is appended. Failures are thrown as BadRow and come back as a ReopenProblem.
 * continuationOf then walks the finished entries for the generator position after the last bench
 * measurement and the highest analysis run made.
 */
#include "reopen.h"

#include "arguments/command_arguments.h"
#include "model/detector_model.h"
#include "model/generator_position.h"
#include "row_entry.h"
#include "session/journal_format.h"

#include <algorithm>
#include <optional>

namespace journal {
namespace {

// Where a row stands, as a message names it.
std::string rowPlace(const JournalRow& row) {
    return (row.number.empty() ? std::string("строка") : "строка № " + row.number) + " (строка " +
           std::to_string(row.line) + " файла)";
}

// Thrown from sessionSeed and from sessionOf, and caught only in reopenJournal.
struct BadRow {
    std::string reason;
};

// The seed every bench row shares, or the one before the first run's when there are none.
std::uint32_t sessionSeed(const JournalFile& file) {
    std::optional<std::uint32_t> seed;
    // Only bench rows take part; series rows may carry seeds of their own.
    for (const JournalRow& row : file.rows)
        if (std::holds_alternative<BenchRow>(row.replay)) {
            if (seed && *seed != row.seed)
                throw BadRow{rowPlace(row) + ": начальное значение " + std::to_string(row.seed) +
                             " не то, что у строк до неё (" + std::to_string(*seed) +
                             "): строки из разных сеансов"};
            seed = row.seed;
        }
    // Series seeds are read back as the session seed plus a run number (see continuationOf). A
    // journal whose first series row has seed 1000 therefore gets session seed 999, and that row
    // counts as run 1. Callers reach this only with at least one row.
    return seed ? *seed : file.rows.front().seed - 1;
}

// The last non-empty text of the rows': who made the session as it was last written.
std::string lastText(const JournalFile& file, std::string JournalRow::*field) {
    // Walking from the end makes the latest row that has any text win.
    for (auto row = file.rows.rbegin(); row != file.rows.rend(); ++row)
        if (!((*row).*field).empty())
            return (*row).*field;
    return {};
}

std::optional<int> lastVariant(const JournalFile& file) {
    const std::string text = lastText(file, &JournalRow::variant);
    // Only a whole number from 1 to 99 becomes a variant; anything else, an empty cell included,
    // leaves it unset.
    const std::optional<std::uint64_t> number = cellWhole(text, 99);
    if (!number || *number < 1)
        return std::nullopt;
    return static_cast<int>(*number);
}

session::Session sessionOf(const JournalFile& file, const ReplaySettings& settings) {
    // Rows that failed to read are refused before any replay starts, and the first of them is
    // named.
    for (const JournalRow& row : file.rows)
        if (!row.problem.empty())
            throw BadRow{rowPlace(row) + " не читается: " + row.problem};
    session::Session session;
    session.seed = sessionSeed(file);
    session.student = lastText(file, &JournalRow::student);
    session.group = lastText(file, &JournalRow::group);
    session.variant = lastVariant(file);
    std::optional<BadRow> bad;
    // The callback gets each row's index and verdict, and returning false stops the replay. The
    // reason is kept in bad and thrown after replayRows has returned, not through it.
    replayRows(file.rows, settings, [&](std::size_t index, const Verdict& verdict) {
        const JournalRow& row = file.rows[index];
        if (verdict.outcome != Outcome::Match) {
            bad = BadRow{rowPlace(row) + ": " + std::string(outcomeWord(verdict.outcome)) + " — " +
                         verdictDetail(verdict)};
            return false;
        }
        try {
            // The fallback number is the row's 1-based place in the file, used when its «№» does
            // not read as a whole number.
            session.entries.push_back(
                entryOfRow(row, verdict.reading, static_cast<int>(index) + 1));
        } catch (const EntryProblem& problem) {
            bad = BadRow{problem.reason};
            return false;
        }
        return true;
    });
    if (bad)
        throw *bad;
    // No bad verdict yet fewer entries than rows means replayRows ended before the last row.
    if (session.entries.size() != file.rows.size())
        throw BadRow{"проверка остановлена"};
    return session;
}

} // namespace

std::variant<session::Session, ReopenProblem> reopenJournal(std::string_view bytes,
                                                            const ReplaySettings& settings) {
    auto read = readJournal(bytes);
    if (const auto* problem = std::get_if<FileProblem>(&read))
        return ReopenProblem{problem->reason};
    const JournalFile& file = std::get<JournalFile>(read);
    if (file.rows.empty())
        return ReopenProblem{"в журнале нет ни одной строки"};
    // The cost is estimated before any replay, so an oversized journal is refused without running
    // it; the default budget applies whatever settings were passed.
    const ReplayWork work = replayWork(file.rows, settings, kDefaultWorkBudget);
    if (work.partial || work.measurements > kDefaultWorkBudget)
        return ReopenProblem{workRefusal(work, kDefaultWorkBudget)};
    try {
        return sessionOf(file, settings);
    } catch (const BadRow& bad) {
        return ReopenProblem{bad.reason};
    }
}

Continuation continuationOf(const session::Session& session) {
    Continuation after;
    // Used only to size how many generator steps each setup's measurement takes.
    const detector::DetectorModel sizes(0, detector::MeasurePath::Reference);
    for (const session::Entry& entry : session.entries) {
        if (const auto* m = std::get_if<detector::Measurement>(&entry.made))
            after.position = m->position + detector::measurementSteps(sizes, m->setup);
        if (const auto* series = std::get_if<session::Series>(&entry.made)) {
            // Unsigned subtraction: a series seed below the session seed wraps to a large value,
            // which the bound below leaves out.
            const std::uint32_t run = series->seed - session.seed;
            // A run typed with a seed of its own is no run of the rule's.
            if (run <= static_cast<std::uint32_t>(session.entries.size()))
                after.runsMade = std::max(after.runsMade, run);
        }
    }
    return after;
}

} // namespace journal
