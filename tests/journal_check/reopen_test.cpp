// A saved journal reopened as the session to go on with: the file written by the journal, and the
// same file saved back by a spreadsheet, read back to the very typed session that wrote it; a
// file whose rows do not all replay is refused, naming the first that does not.
#include "analysis/trial_draws.h"
#include "arguments/series_arguments.h"
#include "journal_check/reopen.h"
#include "session/journal_format.h"

#include "fixture_file.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

journal::ReplaySettings settings() {
    journal::ReplaySettings settings;
    settings.threads = 2;
    return settings;
}

session::Session reopened(const std::string& bytes) {
    auto result = journal::reopenJournal(bytes, settings());
    if (const auto* problem = std::get_if<journal::ReopenProblem>(&result))
        ADD_FAILURE() << problem->reason;
    return std::get<session::Session>(result);
}

// A lab of three bench rows and the five kinds of analysis run, saved by the journal, and the
// same file saved back by LibreOffice (no byte-order mark, LF, trailing zeros dropped): both
// reopen to the session that writes the saved file again byte for byte.
TEST(Reopen, AJournalAsSavedAndAsResavedIsTheSessionThatWroteIt) {
    const std::string saved = fixture("lab-session-saved.csv");
    ASSERT_FALSE(saved.empty());
    for (const char* name : {"lab-session-saved.csv", "lab-session-resaved.csv"}) {
        SCOPED_TRACE(name);
        const session::Session session = reopened(fixture(name));
        EXPECT_EQ(session.seed, 2024u);
        EXPECT_EQ(session.student, "Иванова Анна");
        EXPECT_EQ(session.group, "Р-31");
        EXPECT_EQ(session.variant, 7);
        ASSERT_EQ(session.entries.size(), 8u);
        const auto& first = std::get<detector::Measurement>(session.entries[0].made);
        EXPECT_EQ(first.setup, detector::Setup::Variance);
        EXPECT_EQ(first.gain, 2.5);
        EXPECT_EQ(first.threshold, 40);
        EXPECT_EQ(first.position, 0u);
        const auto& distribution = std::get<session::Series>(session.entries[3].made);
        EXPECT_EQ(distribution.kind, session::Series::Kind::Distribution);
        EXPECT_EQ(distribution.seed, 2025u);
        EXPECT_EQ(session::journalCsv(session), saved);
        // The bench goes on after its third row, and the analysis after its fifth run.
        const journal::Continuation after = journal::continuationOf(session);
        EXPECT_EQ(after.position, 4802400u + 1000u * 100u * 24u);
        EXPECT_EQ(after.runsMade, 5u);
    }
}

// A run over q = 10/K at a fixed Pлт, as the journal writes it with its command, replays by that
// command and reopens to the same run; its total one off is refused as the check refuses it.
TEST(Reopen, ARunAtAFixedFalseAlarmReplaysByItsCommand) {
    session::Series run;
    run.kind = session::Series::Kind::DetectionAtFalseAlarm;
    run.seed = 41;
    run.runs = 2;
    run.gain = 1;
    run.range = {1, 4, 0.5};
    run.falseAlarm = 0.01;
    const std::string command = session::seriesCommand(run);
    ASSERT_EQ(command, "detector-measure series --seed 41 --runs 2 --gain 1:4:0.5 --false-alarm "
                       "0.01 detection");
    std::vector<std::string> commandWords;
    std::istringstream in(command);
    for (std::string word; in >> word;)
        commandWords.push_back(word);
    const std::vector<std::string_view> words(commandWords.begin() + 2, commandWords.end());
    run.total = detector::analysis::seriesTotal(
        *detector::analysis::drawSeries(arguments::seriesRequest(words)));
    session::Session session;
    session.seed = 40;
    session.entries.push_back({1, "10:00:00", run});
    const std::string saved = session::journalCsv(session);

    const session::Session back = reopened(saved);
    ASSERT_EQ(back.entries.size(), 1u);
    EXPECT_EQ(std::get<session::Series>(back.entries[0].made), run);
    EXPECT_EQ(session::journalCsv(back), saved);

    session.entries.front().made = [&] {
        session::Series wrong = run;
        ++wrong.total;
        return wrong;
    }();
    auto refused = journal::reopenJournal(session::journalCsv(session), settings());
    ASSERT_TRUE(std::holds_alternative<journal::ReopenProblem>(refused));
    EXPECT_NE(std::get<journal::ReopenProblem>(refused).reason.find("не совпадает — итог серии"),
              std::string::npos)
        << std::get<journal::ReopenProblem>(refused).reason;
}

// Each way a file can fail to be a session to go on with, by the words of its refusal.
TEST(Reopen, RefusesAFileWhoseRowsDoNotAllReplay) {
    const std::string saved = fixture("lab-session-saved.csv");
    std::string counter = saved;
    // Row 2 counted 17 false alarms; one more by hand.
    const std::string row2 = "\r\n2;";
    const std::size_t at = counter.find(";1000;17;", counter.find(row2));
    ASSERT_NE(at, std::string::npos);
    counter.replace(at, 9, ";1000;18;");
    std::string otherSeed = saved;
    const std::size_t seedCell = otherSeed.find(";2024;", otherSeed.find(row2));
    otherSeed.replace(seedCell, 6, ";2023;");
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {counter, "строка № 2 (строка 3 файла): не совпадает — счётчик"},
        {otherSeed, "строка № 2 (строка 3 файла): начальное значение 2023 не то"},
        {saved.substr(0, saved.find("\r\n") + 2), "в журнале нет ни одной строки"},
        {"", "файл пуст"},
    };
    for (const Case& c : cases) {
        auto result = journal::reopenJournal(c.bytes, settings());
        ASSERT_TRUE(std::holds_alternative<journal::ReopenProblem>(result)) << c.reason;
        EXPECT_TRUE(std::get<journal::ReopenProblem>(result).reason.starts_with(c.reason))
            << std::get<journal::ReopenProblem>(result).reason;
    }
}

} // namespace
