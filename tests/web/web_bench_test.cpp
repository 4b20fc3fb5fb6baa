// The browser's bench over the core: its readings are the tool's for a seed, its journal reopens
// to go on exactly where it stopped, and what it cannot take changes nothing.
#include "session/journal_format.h"
#include "web/web_bench.h"

#include "arguments/command_arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each measure call takes the setup's index, K, H and a time cell, and returns what the displays
// show. A bench built on seed 0 must show the readings the command-line tool gives for that seed.
TEST(WebBench, ReadsWhatTheToolReadsForASeed) {
    // detector-measure --seed 0 variance false-alarm detection: 97.918…, 8 and 1000.
    web::Bench bench(0);
    const web::Displays variance = bench.measure(0, 1.0, 25.0, "10:00:00");
    // The recorder reading is shown with a decimal comma and two decimals: 97.918… becomes
    // "97,92".
    EXPECT_EQ(variance.recorder, "97,92");
    EXPECT_EQ(variance.trials, "1");
    EXPECT_EQ(variance.counter, "0");
    EXPECT_EQ(bench.measure(1, 1.0, 25.0, "10:00:01").counter, "8");
    const web::Displays detection = bench.measure(2, 1.0, 25.0, "10:00:02");
    EXPECT_EQ(detection.recorder, "0");
    EXPECT_EQ(detection.trials, "1000");
    EXPECT_EQ(detection.counter, "1000");
    // Each measure call appends one journal row, so three calls give three rows.
    ASSERT_EQ(bench.rowCount(), 3);
    EXPECT_EQ(bench.rowCells(1)[session::Setup], "Вероятность ложной тревоги");
    EXPECT_EQ(bench.rowCells(2)[session::Time], "10:00:02");
    // Only indices 0 to 2 name a setup, so index 3 is refused with an exception.
    EXPECT_THROW(bench.measure(3, 1.0, 25.0, "10:00:03"), std::invalid_argument);
}

// The second bench is built on seed 5 so that the seed it ends with can only have come from the
// reopened journal.
TEST(WebBench, AReopenedJournalGoesOnWhereItsSessionStopped) {
    web::Bench first(2024);
    ASSERT_EQ(first.setWho("Иванова Анна", "Р-31", "7"), "");
    first.measure(0, 2.5, 40.0, "09:00:00");
    first.measure(1, 1.5, 30.0, "09:00:01");
    web::Bench reopened(5);
    // An empty string means the journal was accepted; otherwise it carries the reason.
    ASSERT_EQ(reopened.reopen(first.journalCsv()), "");
    EXPECT_EQ(reopened.seed(), 2024u);
    EXPECT_EQ(reopened.position(), first.position());
    EXPECT_EQ(reopened.record().student, "Иванова Анна");
    EXPECT_EQ(reopened.record().variant, 7);
    // The file name shortens the given name to its initial: "Иванова Анна" becomes "Иванова А.".
    EXPECT_EQ(reopened.journalFileName(), "Журнал — Иванова А., Р-31, вариант 7.csv");
    const web::Displays next = reopened.measure(2, 3.0, 120.0, "09:00:02");
    const web::Displays expected = first.measure(2, 3.0, 120.0, "09:00:02");
    // The same measurement on both benches gives the same counter, and their journals end byte for
    // byte equal. This holds only if reopening restored the generator's position exactly.
    EXPECT_EQ(next.counter, expected.counter);
    EXPECT_EQ(reopened.journalCsv(), first.journalCsv());
}

// Every rejected call below must leave the journal and the seed as they were.
TEST(WebBench, WhatItCannotTakeChangesNothing) {
    web::Bench bench(1);
    ASSERT_EQ(bench.setWho("Петров", "Р-32", ""), "");
    bench.measure(0, 1.0, 25.0, "09:00:00");
    const std::string saved = bench.journalCsv();

    // A name of 201 characters, a newline, variant 100 and a non-numeric variant are each refused.
    // A name of 200 characters and variant 99 pass.
    EXPECT_NE(bench.setWho(std::string(201, 'a'), "Р-32", ""), "");
    EXPECT_NE(bench.setWho("Петров\n", "Р-32", ""), "");
    EXPECT_NE(bench.setWho("Петров", "Р-32", "100"), "");
    EXPECT_NE(bench.setWho("Петров", "Р-32", "семь"), "");
    EXPECT_EQ(bench.setWho(std::string(200, 'a'), "Р-32", "99"), "");
    // The accepted call above changed who the journal names, so it is set back before the journal
    // is compared with `saved`.
    ASSERT_EQ(bench.setWho("Петров", "Р-32", ""), "");

    // A reading the session never gave does not replay.
    std::string forged = saved;
    // The recorder cell is wrapped in its separators so that the search finds the whole cell and
    // not a part of another one.
    const std::string reading = ";" + bench.rowCells(0)[session::Recorder] + ";";
    forged.replace(forged.find(reading), reading.size(), ";1,00;");
    EXPECT_NE(bench.reopen(forged), "");
    EXPECT_NE(bench.reopen("not a journal"), "");
    EXPECT_EQ(bench.journalCsv(), saved);
    EXPECT_EQ(bench.seed(), 1u);
}

// `seedOf` falls back to its second argument for an empty string. It accepts 4294967295, the
// largest 32-bit unsigned value, and refuses one more with a usage error.
TEST(WebBench, TheFieldsAndTheAddressTakeTheWindowsLimits) {
    EXPECT_EQ(web::field(web::FieldName::Gain).settings.max, 1000.0);
    EXPECT_EQ(web::field(web::FieldName::Threshold).settings.max, 5000.0);
    EXPECT_EQ(web::field(web::FieldName::Threshold).initial, 25.0);
    EXPECT_EQ(web::seedOf("", 77), 77u);
    EXPECT_EQ(web::seedOf("4294967295", 77), 4294967295u);
    EXPECT_THROW(web::seedOf("4294967296", 77), arguments::UsageError);
    EXPECT_EQ(web::columnTitles().size(), std::size_t(session::kColumnCount));
    EXPECT_EQ(web::setupTitles().at(2), "Вероятность правильного обнаружения");
}

// Each link name maps to a setup; only the variance setup comes without a threshold.
TEST(WebBench, ATaskLinkSetsTheBenchUpForTheVariant) {
    using detector::Setup;
    const struct {
        const char* link;
        Setup setup;
    } cases[] = {{"task1", Setup::Variance}, {"task2", Setup::FalseAlarm},
                 {"curve2", Setup::FalseAlarm}, {"task3", Setup::Detection},
                 {"task4", Setup::Detection}, {"curve3", Setup::Detection}};
    for (const auto& c : cases) {
        const detector::analysis::BenchTask task = web::taskBench(c.link, 7);
        EXPECT_EQ(task.setup, c.setup) << c.link;
        EXPECT_GT(task.gain, 0.0) << c.link;
        EXPECT_EQ(task.threshold.has_value(), c.setup != Setup::Variance) << c.link;
    }
    const auto variant = *detector::analysis::findVariant(7);
    // task2's threshold is the start of variant 7's false-alarm threshold range, and curve3 shares
    // task3's threshold.
    EXPECT_EQ(web::taskBench("task2", 7).threshold, detector::analysis::falseAlarmThresholds(variant).from);
    EXPECT_EQ(web::taskBench("curve3", 7).threshold, web::taskBench("task3", 7).threshold);
    // An unknown link and variant 0 are both refused.
    EXPECT_THROW(web::taskBench("task9", 7), std::invalid_argument);
    EXPECT_THROW(web::taskBench("task1", 0), std::invalid_argument);
}

} // namespace
