/*
 * Checks that countTable and rocTable name and type their columns in field order. It checks the
 * CSV text, which uses commas, CRLF line ends and the shortest number text that reads back the
 * same double. It also checks the sheet text, which uses semicolons, decimal commas, Russian
 * titles that depend on the series kind, and quoting only where a field needs it.
 */
#include "analysis/series_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using detector::analysis::ColumnKind;
using detector::analysis::CountRow;
using detector::analysis::RocRow;

// Collects the column keys in order, so one EXPECT_EQ compares the whole layout.
std::vector<std::string> keys(const detector::analysis::SeriesTable& table) {
    std::vector<std::string> names;
    for (const auto& column : table.columns)
        names.emplace_back(column.key);
    return names;
}

TEST(SeriesTable, CountRowsAsCsvRecordsThatReadBackTheSameValues) {
    // 0.1 + 0.2 is not the double nearest 0.3, so the shortest text that reads back as the same
    // value is 0.30000000000000004.
    const std::vector<CountRow> rows = {
        {1.5, 25, 1000, 8, 0.008, 0.0034599761653293115, 0.015702049176074682,
         0.006185173684085551},
        {0.1 + 0.2, 5000, 20000000, 0, 0, 0, 1.8444397199709784e-07, 0},
    };
    const auto table = detector::analysis::countTable(rows);
    // The keys follow the order of the values in a braced row, as record 0 below shows.
    EXPECT_EQ(keys(table), (std::vector<std::string>{"gain", "threshold", "trials", "count",
                                                     "estimate", "low", "high", "theory"}));
    EXPECT_EQ(table.columns[3].kind, ColumnKind::Count);
    EXPECT_EQ(table.columns[4].kind, ColumnKind::Probability);
    EXPECT_EQ(table.columns[0].kind, ColumnKind::Setting);
    EXPECT_EQ(detector::analysis::csvHeader(table),
              "gain,threshold,trials,count,estimate,low,high,theory\r\n");
    EXPECT_EQ(detector::analysis::csvRecord(table, 0),
              "1.5,25,1000,8,0.008,0.0034599761653293115,0.015702049176074682,"
              "0.006185173684085551\r\n");
    EXPECT_EQ(detector::analysis::csvRecord(table, 1),
              "0.30000000000000004,5000,20000000,0,0,0,1.8444397199709784e-07,0\r\n");
    EXPECT_EQ(detector::analysis::cellText(table, 1, 2), "20000000"); // not 2e+07
}

TEST(SeriesTable, RocRowsKeepBothCountsAndTheirProbabilities) {
    const std::vector<RocRow> rows = {
        {2, 40, 1000, 3, 0.003, 0.0006, 0.0087, 0.0021, 998, 0.998, 0.9928, 0.9998, 0.9991}};
    const auto table = detector::analysis::rocTable(rows);
    EXPECT_EQ(keys(table),
              (std::vector<std::string>{"gain", "threshold", "trials", "false_alarms", "pfa",
                                        "pfa_low", "pfa_high", "pfa_theory", "detections", "pd",
                                        "pd_low", "pd_high", "pd_theory"}));
    // Like "count" in a count table, the detections column is a Count, while the columns beside it
    // are probabilities.
    EXPECT_EQ(table.columns[8].kind, ColumnKind::Count);
    // The shortest text, exponent form where that is shorter.
    EXPECT_EQ(detector::analysis::csvRecord(table, 0),
              "2,40,1000,3,0.003,6e-04,0.0087,0.0021,998,0.998,0.9928,0.9998,0.9991\r\n");
    // No rows in gives a table with no rows.
    EXPECT_TRUE(detector::analysis::countTable({}).rows.empty());
}

// The sheet has the CSV's values with decimal commas under Russian titles with units, the count
// named for its kind; a field is quoted only where it must be.
TEST(SeriesTable, SheetForARussianSpreadsheet) {
    using detector::analysis::SeriesKind;
    const auto counts = detector::analysis::countTable(
        {{0.1 + 0.2, 32.5, 2000, 7, 0.0035, 0.0014, 0.0072, 0.0006}});
    const auto roc = detector::analysis::rocTable(
        {{2, 40, 1000, 3, 0.003, 0.0006, 0.0087, 0.0021, 998, 0.998, 0.9928, 0.9998, 0.9991}});
    struct Case {
        const detector::analysis::SeriesTable* table;
        SeriesKind kind;
        std::string header;
        std::string record;
    };
    // The same count table gives a different header per kind: the count and estimate titles name
    // false alarms (Pлт) or detections (Pпо). The record is the same for both kinds.
    const Case cases[] = {
        {&counts, SeriesKind::FalseAlarm,
         "K;H, мВ;Количество опытов;Ложных тревог;Оценка Pлт;P от (95 %);P до (95 %);P по теории",
         "0,30000000000000004;32,5;2000;7;0,0035;0,0014;0,0072;6e-04"},
        {&counts, SeriesKind::Detection,
         "K;H, мВ;Количество опытов;Обнаружений;Оценка Pпо;P от (95 %);P до (95 %);P по теории",
         "0,30000000000000004;32,5;2000;7;0,0035;0,0014;0,0072;6e-04"},
        {&roc, SeriesKind::Roc,
         "K;H, мВ;Количество опытов;Ложных тревог;Оценка Pлт;Pлт от (95 %);Pлт до (95 %);"
         "Pлт по теории;Обнаружений;Оценка Pпо;Pпо от (95 %);Pпо до (95 %);Pпо по теории",
         "2;40;1000;3;0,003;6e-04;0,0087;0,0021;998;0,998;0,9928;0,9998;0,9991"},
    };
    for (const Case& c : cases) {
        // The header alone starts with three fixed bytes ahead of the titles. Header and record
        // both end in CRLF.
        EXPECT_EQ(detector::analysis::sheetHeader(*c.table, c.kind),
                  "\xEF\xBB\xBF" + c.header + "\r\n");
        EXPECT_EQ(detector::analysis::sheetRecord(*c.table, 0), c.record + "\r\n");
    }
    // A field holding ';', '"', LF or CR is quoted, with inner quotes doubled: say "hi" becomes
    // "say ""hi""". The empty last field leaves nothing after the final ';'.
    EXPECT_EQ(detector::analysis::sheetLine({"a;b", "say \"hi\"", "two\nlines", "cr\r", ""}),
              "\"a;b\";\"say \"\"hi\"\"\";\"two\nlines\";\"cr\r\";\r\n");
}

} // namespace
