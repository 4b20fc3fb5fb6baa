/*
 * Keeps one table, kColumns, that pairs each journal column's key, header and tooltip with a
 * function filling its cell from a row's facts; rowCells runs every fill in order over facts that
 * factsOf works out once. The CSV and tab-separated exports take their headers from kPlainColumns,
 * the same columns without the fills, and pass each row's cells through sheetCells before writing.
 * A separate path turns bench measurements and series into detector-measure command lines: one per
 * entry, or a whole session's replay of a student comment, one bench command and then each series
 * command.
 */
#include "journal_format.h"

#include "analysis/series.h"
#include "analysis/series_table.h"
#include "analysis/theory.h"
#include "numbers/number_text.h"
#include "row_facts.h"
#include "sheet_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace session {
namespace {

namespace analysis = detector::analysis;
using detector::Measurement;

// What one row knows, worked out once for all its cells: the entry, and for a bench row the
// theory beside its reading.
struct RowFacts {
    const Session& session;
    const Entry& entry;
    // factsOf sets exactly one of bench and series, since the entry's variant holds one of the
    // two; fills test bench and otherwise dereference series.
    const Measurement* bench = nullptr;
    const Series* series = nullptr;
    // Left default for a series row, so its count and range stay empty and every theory cell comes
    // out blank.
    BenchTheory theory; // for a bench row
};

using Fill = std::string (*)(const RowFacts&);

// kColumns must list these in the enum's order, because headers and cells are looked up by using a
// Column value as an index.
struct ColumnWithFill {
    JournalColumn column;
    Fill fill;
};

std::string exactText(double value) {
    return numbers::exactText(value);
}

// K and H exactly, with the decimal comma.
std::string settingText(double value) {
    return numbers::withDecimalComma(numbers::exactText(value));
}

// Two decimals with the comma, as the variance range and its expected reading are shown.
std::string fixed2(double value) {
    return numbers::withDecimalComma(numbers::fixedText(value, 2));
}

std::string agreementText(bool agrees) {
    return agrees ? "да" : "нет";
}

// A series row has no reading, trials or counter, so these cells are blank for it.
std::string benchOr(const RowFacts& row, std::string (*text)(const Measurement&)) {
    return row.bench ? text(*row.bench) : std::string();
}

// The pointer to member picks which CountRow value to show, so the four probability columns share
// one fill; blank for a variance row or a count benchTheory rejected.
std::string countOr(const RowFacts& row, double analysis::CountRow::*field) {
    const auto& count = row.theory.count;
    return count ? numbers::probabilityText((*count).*field) : std::string();
}

std::string rangeOr(const RowFacts& row, double analysis::Interval::*field) {
    const auto& range = row.theory.range;
    return range ? fixed2((*range).*field) : std::string();
}

// For a series, K is blank for the two kinds that sweep K; the others show the series' fixed gain.
std::string gainCell(const RowFacts& row) {
    if (row.bench)
        return settingText(row.bench->gain);
    const Series::Kind kind = row.series->kind;
    return kind == Series::Kind::DetectionOverGain || kind == Series::Kind::DetectionAtFalseAlarm
               ? std::string()
               : settingText(row.series->gain);
}

// H shows only for the kinds with one fixed threshold (over K, and the distributions); the others
// sweep H or take it from the false-alarm probability.
std::string thresholdCell(const RowFacts& row) {
    if (row.bench)
        return settingText(row.bench->threshold);
    const Series::Kind kind = row.series->kind;
    return kind == Series::Kind::DetectionOverGain || kind == Series::Kind::Distribution
               ? settingText(row.series->threshold)
               : std::string();
}

// The reading judged as the display shows it: the journal judges the reading the student sees.
std::string agreementCell(const RowFacts& row) {
    // A row with neither a range nor a count, such as a series or a counter above its trials, gets
    // a blank cell rather than «нет».
    if (!row.theory.range && !row.theory.count)
        return {};
    return agreementText(row.theory.agrees);
}

// The order here must match the Column enum: kPlainColumns and every lookup by Column take
// position i as column i.
const std::array<ColumnWithFill, kColumnCount> kColumns{{
    {{Number, "№", "Номер измерения в сеансе"},
     [](const RowFacts& row) { return std::to_string(row.entry.number); }},
    {{Time, "Время", "Время измерения"}, [](const RowFacts& row) { return row.entry.time; }},
    {{Setup, "Установка", "Лабораторная установка"},
     [](const RowFacts& row) {
         // A bench row names its setup; a series row gets its journal title, which
         // seriesKindByTitle reads back.
         return std::string(row.bench ? detector::setupTitle(row.bench->setup)
                                      : seriesTitle(row.series->kind));
     }},
    {{Gain, "K", "Коэффициент передачи усилителя"}, gainCell},
    {{Threshold, "H, мВ", "Порог принятия решения"}, thresholdCell},
    {{Recorder, "Регистратор,\nмВ²", "Показание регистратора"},
     [](const RowFacts& row) {
         return benchOr(row, [](const Measurement& m) {
             // Only the variance setup uses the recorder; the count setups show «0» in this cell.
             return m.setup == detector::Setup::Variance ? numbers::readingText(m.reading.recorder)
                                                         : std::string("0");
         });
     }},
    {{Trials, "Количество\nопытов", "Количество опытов"},
     [](const RowFacts& row) {
         return benchOr(row, [](const Measurement& m) { return std::to_string(m.reading.trials); });
     }},
    {{Counter, "Счётчик", "Показание счётчика"},
     [](const RowFacts& row) {
         return benchOr(row,
                        [](const Measurement& m) { return std::to_string(m.reading.counter); });
     }},
    {{Estimate, "Оценка\nP", "Оценка вероятности: счётчик / количество опытов"},
     [](const RowFacts& row) { return countOr(row, &analysis::CountRow::estimate); }},
    {{EstimateLow, "P от\n(95 %)", "Нижняя граница точного 95-процентного интервала вероятности"},
     [](const RowFacts& row) { return countOr(row, &analysis::CountRow::low); }},
    {{EstimateHigh, "P до\n(95 %)", "Верхняя граница точного 95-процентного интервала вероятности"},
     [](const RowFacts& row) { return countOr(row, &analysis::CountRow::high); }},
    {{ProbabilityTheory, "P по\nтеории", "Вероятность по теории обнаружителя"},
     [](const RowFacts& row) { return countOr(row, &analysis::CountRow::theory); }},
    {{ReadingTheory, "Теория,\nмВ²", "Ожидаемое показание регистратора по теории"},
     [](const RowFacts& row) {
         // bench is set here, because benchTheory is the only source of a range and factsOf calls
         // it only for bench rows.
         return row.theory.range ? fixed2(analysis::expectedVarianceReading(row.bench->gain))
                                 : std::string();
     }},
    {{ReadingLow, "От (95 %),\nмВ²", "Нижняя граница диапазона, в который попадают 95 % показаний"},
     [](const RowFacts& row) { return rangeOr(row, &analysis::Interval::low); }},
    {{ReadingHigh, "До (95 %),\nмВ²",
      "Верхняя граница диапазона, в который попадают 95 % показаний"},
     [](const RowFacts& row) { return rangeOr(row, &analysis::Interval::high); }},
    {{Agreement, "Согласие",
      "Для счёта: теория внутри интервала; для дисперсии: показание внутри диапазона"},
     agreementCell},
    {{Seed, "Начальное\nзначение", "Начальное значение генератора, с которого повторяется строка"},
     [](const RowFacts& row) {
         // A bench row replays from the session's seed at its position; a series carries its own
         // seed.
         return std::to_string(row.bench ? row.session.seed : row.series->seed);
     }},
    {{Position, "Положение\nгенератора",
      "Шагов генератора от начального значения до этого измерения"},
     [](const RowFacts& row) {
         return benchOr(row, [](const Measurement& m) { return std::to_string(m.position); });
     }},
    {{SeriesTotal, "Итог\nсерии",
      "Сумма всех счётов таблицы, которую печатает команда проверки серии"},
     [](const RowFacts& row) {
         return row.series ? std::to_string(row.series->total) : std::string();
     }},
    {{Command, "Команда проверки", "Команда detector-measure, которая повторяет эту строку"},
     [](const RowFacts& row) { return entryCommand(row.session, row.entry); }},
    {{Student, "Студент", "Студент"}, [](const RowFacts& row) { return row.session.student; }},
    {{Group, "Группа", "Учебная группа"}, [](const RowFacts& row) { return row.session.group; }},
    {{Variant, "Вариант", "Вариант задания"},
     [](const RowFacts& row) {
         return row.session.variant ? std::to_string(*row.session.variant) : std::string();
     }},
}};

// Defined after kColumns in the same file, so its initializer reads an already filled table and
// drops the fill pointers.
const std::array<JournalColumn, kColumnCount> kPlainColumns = [] {
    std::array<JournalColumn, kColumnCount> columns{};
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = kColumns[i].column;
    return columns;
}();

RowFacts factsOf(const Session& session, const Entry& entry) {
    // Both pointers start null and the theory empty; get_if then sets the pointer of the one
    // alternative the entry holds.
    RowFacts row{session, entry, nullptr, nullptr, {}};
    row.bench = std::get_if<Measurement>(&entry.made);
    row.series = std::get_if<Series>(&entry.made);
    if (row.bench)
        row.theory = benchTheory(*row.bench);
    return row;
}

// The key of the series of the tool that replays a run: an ROC draws the distributions too.
std::string_view seriesKey(Series::Kind kind) {
    // The last two cases break to the return after the switch, which also answers any value
    // outside the enum.
    switch (kind) {
    case Series::Kind::FalseAlarmOverThreshold:
        return "false-alarm";
    case Series::Kind::DetectionOverThreshold:
    case Series::Kind::DetectionOverGain:
    case Series::Kind::DetectionAtFalseAlarm:
        return "detection";
    case Series::Kind::Roc:
    case Series::Kind::Distribution:
        break;
    }
    return "roc";
}

std::string rangeText(const SweptRange& range) {
    // Writes «from:to:step» with each bound exact, so the tool sweeps the same values the window
    // did.
    return exactText(range.from) + ":" + exactText(range.to) + ":" + exactText(range.step);
}

// The swept setting as a range, the fixed one as a number; the distributions as an ROC at their
// one threshold; at a fixed false-alarm probability K as a range and that probability, which
// sets every threshold.
std::string commandOfSeries(const Series& s) {
    // This kind has no --threshold: the false-alarm probability fixes a threshold for each swept
    // K.
    if (s.kind == Series::Kind::DetectionAtFalseAlarm)
        return "detector-measure series --seed " + std::to_string(s.seed) + " --runs " +
               std::to_string(s.runs) + " --gain " + rangeText(s.range) + " --false-alarm " +
               exactText(s.falseAlarm) + " detection";
    const bool overGain = s.kind == Series::Kind::DetectionOverGain;
    const bool distribution = s.kind == Series::Kind::Distribution;
    const std::string gain = overGain ? rangeText(s.range) : exactText(s.gain);
    // The distributions become a one-point range whose from and to are both H, with step 1.
    const std::string threshold = distribution ? rangeText({s.threshold, s.threshold, 1})
                                  : overGain   ? exactText(s.threshold)
                                               : rangeText(s.range);
    return "detector-measure series --seed " + std::to_string(s.seed) + " --runs " +
           std::to_string(s.runs) + " --gain " + gain + " --threshold " + threshold + " " +
           std::string(seriesKey(s.kind));
}

// A measurement as the tool's argument SETUP@K@H.
std::string benchArgument(const Measurement& m) {
    // Uses setupKey rather than the journal's title, and exact K and H, so the tool repeats the
    // same doubles.
    return std::string(detector::setupKey(m.setup)) + "@" + exactText(m.gain) + "@" +
           exactText(m.threshold);
}

// A shell comment: the lines run as they are pasted, and the teacher still reads who made them.
std::string studentLine(const Session& session) {
    // No line at all when none of the three is set; a partly filled one still lists every label.
    if (session.student.empty() && session.group.empty() && !session.variant)
        return {};
    std::string line =
        "# Студент: " + session.student + "; группа: " + session.group +
        "; вариант: " + (session.variant ? std::to_string(*session.variant) : std::string());
    // A line break in a typed name would end the shell comment and leave the rest as a command;
    // spaces keep it one line.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    return line;
}

} // namespace

std::span<const JournalColumn, kColumnCount> journalColumns() {
    return kPlainColumns;
}

std::string columnTitle(Column column) {
    // Indexes by the enum value, relying on kColumns being in enum order; two-line headers become
    // one line.
    std::string title(kPlainColumns[static_cast<std::size_t>(column)].header);
    std::replace(title.begin(), title.end(), '\n', ' ');
    return title;
}

std::vector<std::string> rowCells(const Session& session, const Entry& entry) {
    const RowFacts row = factsOf(session, entry);
    std::vector<std::string> cells;
    cells.reserve(kColumns.size());
    for (const ColumnWithFill& column : kColumns)
        cells.push_back(column.fill(row));
    return cells;
}

// Only the three typed fields go through sheetText; computed cells stay as rowCells wrote them.
// cells must hold all kColumnCount entries.
std::vector<std::string> sheetCells(std::vector<std::string> cells) {
    for (const Column typed : {Student, Group, Variant}) {
        std::string& cell = cells[static_cast<std::size_t>(typed)];
        cell = journal::sheetText(cell);
    }
    return cells;
}

// Only shownEntries reach the file, so cleared rows are left out, unlike in replayCommands.
std::string journalCsv(const Session& session) {
    std::vector<std::vector<std::string>> rows;
    for (const Entry& entry : shownEntries(session))
        rows.push_back(rowCells(session, entry));
    return journalCsv(rows);
}

std::string journalCsv(std::span<const std::vector<std::string>> rows) {
    std::vector<std::string> header;
    for (const JournalColumn& column : kPlainColumns)
        header.push_back(columnTitle(column.key));
    // kSheetStart comes first, then the header line; every line, header included, is formatted by
    // sheetLine.
    std::string text = std::string(analysis::kSheetStart) + analysis::sheetLine(header);
    for (const std::vector<std::string>& cells : rows)
        text += analysis::sheetLine(sheetCells(cells));
    return text;
}

namespace {

// Tabs and line breaks would split a cell of the clipboard's table.
std::string tsvLine(std::vector<std::string> cells) {
    std::string line;
    for (std::string& cell : cells) {
        std::replace_if(
            cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
            ' ');
        line += (line.empty() ? "" : "\t") + cell;
    }
    return line + "\n";
}

} // namespace

std::string journalTsv(const Session& session, std::vector<std::size_t> rows) {
    // The number of rows the journal shows; row indexes count from firstShown.
    const std::size_t shown = session.entries.size() - session.firstShown;
    // Sorting and dropping duplicates puts the lines in journal order, each once, whatever order
    // the selection came in: {3, 1, 3} gives rows 1 and 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::string> header;
    for (const JournalColumn& column : kPlainColumns)
        header.push_back(columnTitle(column.key));
    std::string text = tsvLine(header);
    // An index at or past the shown count is skipped rather than read.
    for (const std::size_t row : rows)
        if (row < shown)
            text +=
                tsvLine(sheetCells(rowCells(session, session.entries[session.firstShown + row])));
    return text;
}

std::string entryCommand(const Session& session, const Entry& entry) {
    // A bench entry alone replays from the session's seed at its generator position; a series
    // entry uses its own full command.
    if (const auto* m = std::get_if<Measurement>(&entry.made))
        return "detector-measure --seed " + std::to_string(session.seed) + " --position " +
               std::to_string(m->position) + " " + benchArgument(*m);
    // An entry that does not hold a Measurement holds a Series.
    return commandOfSeries(std::get<Series>(entry.made));
}

std::string replayCommands(const Session& session) {
    std::vector<std::string> lines;
    if (std::string who = studentLine(session); !who.empty())
        lines.push_back(std::move(who));
    std::string bench;
    // Walks every entry, cleared ones included, collecting all bench arguments into one command
    // after a single --seed.
    for (const Entry& entry : session.entries)
        if (const auto* m = std::get_if<Measurement>(&entry.made))
            bench.append(" ").append(benchArgument(*m));
    // With no bench rows there is no bench line at all.
    if (!bench.empty())
        lines.push_back("detector-measure --seed " + std::to_string(session.seed) + bench);
    for (const Entry& entry : session.entries)
        if (const auto* s = std::get_if<Series>(&entry.made))
            lines.push_back(commandOfSeries(*s));
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::string seriesCommand(const Series& series) {
    return commandOfSeries(series);
}

std::string_view seriesTitle(Series::Kind kind) {
    switch (kind) {
    case Series::Kind::FalseAlarmOverThreshold:
        return "Серия: Pлт(H)";
    case Series::Kind::DetectionOverThreshold:
        return "Серия: Pпо(H)";
    case Series::Kind::DetectionOverGain:
        return "Серия: Pпо(K)";
    case Series::Kind::Roc:
        return "Серия: ROC";
    case Series::Kind::DetectionAtFalseAlarm:
        return "Серия: Pпо(q)";
    case Series::Kind::Distribution:
        break;
    }
    return "Распределение";
}

std::optional<Series::Kind> seriesKindByTitle(std::string_view title) {
    // Tries each kind's title in turn and gives nullopt for a title matching none, such as a bench
    // setup's; this list must name every kind for the lookup to reach them all.
    for (const Series::Kind kind :
         {Series::Kind::FalseAlarmOverThreshold, Series::Kind::DetectionOverThreshold,
          Series::Kind::DetectionOverGain, Series::Kind::Roc, Series::Kind::Distribution,
          Series::Kind::DetectionAtFalseAlarm})
        if (seriesTitle(kind) == title)
            return kind;
    return std::nullopt;
}

} // namespace session
