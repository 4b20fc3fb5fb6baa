/*
 * Replays journal rows and turns the verdicts and file checks into Russian text. A bench row is
 * replayed by seeding a detector model, starting it at the row's generator position and measuring.
 * Its readings are compared to the digits of their cells, and its derived cells to the cells the
 * journal would write for the replayed entry. A series row's command is parsed and drawn on one
 * thread, and its total compared. replayWork and workRefusal estimate a file's cost so it can be
 * refused before replayRows runs it. The optional stop flag in ReplaySettings is polled while
 * drawing series, while handing verdicts on and while summing work.
 */
#include "journal_replay.h"

#include "analysis/variants.h"
#include "arguments/command_arguments.h"
#include "arguments/series_arguments.h"
#include "model/detector_model.h"
#include "model/generator_position.h"
#include "model/ordered_pieces.h"
#include "numbers/number_text.h"
#include "row_entry.h"
#include "session/journal_format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace journal {
namespace {

using detector::Setup;

// The outcome is Match exactly when there are no differences; reason, notes and reading stay
// default and outsideInterval false.
Verdict verdictOf(std::vector<Difference> differences) {
    if (differences.empty())
        return {Outcome::Match, {}, {}, {}, {}, {}, false};
    return {Outcome::Mismatch, std::move(differences), {}, {}, {}, {}, false};
}

using session::Column;

// A written number against the journal's text of it: the same number to the journal's last digit,
// however many trailing zeros a spreadsheet dropped or digits a workbook's double added. A cell
// written coarser than the journal writes it is not the journal's: «0E+9» would match anything.
bool sameAsWritten(std::string_view written, std::string_view expected) {
    // The tolerance comes only from the expected text's last place, so a coarse written cell
    // cannot widen it. With expected «0,25» (last place -2) the bound is 0.005 plus a 1e-9
    // relative slack for binary rounding. «0,2500001» matches, while «0,26» and «0,3» do not.
    const std::optional<Digits> e = cellDigits(expected);
    const std::optional<double> wValue = cellNumber(written);
    const std::optional<double> eValue = cellNumber(expected);
    // Any text that does not read as a number makes the cells differ rather than be skipped.
    if (!e || !wValue || !eValue)
        return false;
    return std::abs(*wValue - *eValue) <= std::pow(10.0, e->lastPlace) * (0.5 + 1e-9);
}

// The cells of the row that follow from its replay (numbers to the journal's digits, words as
// words), each compared with what the journal writes for the replayed entry. An empty cell claims
// nothing and is not compared.
void compareDerivedCells(const JournalRow& row, const std::vector<std::string>& expected,
                         std::initializer_list<Column> numbers, std::initializer_list<Column> words,
                         std::vector<Difference>& differences) {
    const auto compare = [&](Column column, bool numeric) {
        const std::string& written = row.cells[static_cast<std::size_t>(column)];
        const std::string& replayed = expected[static_cast<std::size_t>(column)];
        if (written.empty())
            return;
        // The numeric comparison is used only when the journal writes something for the column.
        // Otherwise the texts must be equal, so a filled cell where the journal writes nothing is
        // a difference, shown as «пусто».
        const bool same =
            numeric && !replayed.empty() ? sameAsWritten(written, replayed) : written == replayed;
        if (!same)
            differences.push_back({session::columnTitle(column), written,
                                   replayed.empty() ? std::string("пусто") : replayed});
    };
    for (const Column column : numbers)
        compare(column, true);
    for (const Column column : words)
        compare(column, false);
}

// The journal's cells of the entry the row replays to.
std::vector<std::string> entryCells(const JournalRow& row, const detector::Reading& reading) {
    // A fresh session carrying only the row's seed, with the entry at index 0. The resulting cells
    // are indexed by Column, as compareDerivedCells expects.
    session::Session one;
    one.seed = row.seed;
    return session::rowCells(one, entryOfRow(row, reading, 0));
}

// The replayed readings against the cells: each matches when the replayed value, rounded to the
// cell's last digit, is the cell's number. A matching cell that stops short of a digit the program
// writes (and not only of its trailing zeros) proves less, and is noted.
class ReadingComparison {
public:
    // writtenPlace: the place of the last digit the program writes of the reading.
    void compare(std::string_view what, const ShownValue& cell, const Digits& replayed,
                 int writtenPlace) {
        // With replayed 0.1234 and cell «0,12» (last place -2), atCell is 0.12 and matches. The
        // difference, when reported, shows the replay rounded to the cell's own digits, so both
        // sides carry as many digits.
        const Digits atCell = roundedTo(replayed, cell.digits.lastPlace);
        if (!sameNumber(atCell, cell.digits)) {
            m_differences.push_back({std::string(what), cell.text, decimalText(atCell)});
            return;
        }
        // The cell's place is tested against the last fraction place of the value as the program
        // writes it. A cell that drops only trailing zeros therefore stops no shorter than that
        // place and is not noted.
        const Digits written = roundedTo(replayed, writtenPlace);
        if (cell.digits.lastPlace > lastFractionPlace(written))
            m_shortCells += (m_shortCells.empty() ? "" : ", ") + std::string(what) + " " +
                            cell.text + " вместо " + decimalText(written);
    }

    // The precision note is attached only to a match; a mismatch already says more.
    Verdict verdict() const {
        Verdict verdict = verdictOf(m_differences);
        if (verdict.outcome == Outcome::Match && !m_shortCells.empty())
            verdict.precisionNote =
                "внимание: записано с меньшей точностью, чем пишет программа (" + m_shortCells +
                "), совпадение доказывает меньше";
        return verdict;
    }

private:
    std::vector<Difference> m_differences;
    std::string m_shortCells;
};

Verdict replayBench(const JournalRow& row, const BenchRow& bench, detector::DetectorModel& model) {
    // The model must be seeded and moved to the row's position before measure, or the reading
    // would continue from the previous row this worker replayed.
    detector::startAt(model, row.seed, bench.measurement.position);
    const detector::Reading reading = detector::measure(
        model, bench.measurement.setup, {bench.measurement.gain, bench.measurement.threshold});
    // The recorder shows the variance with two decimals and "0" for the counting setups, which
    // leave it at 0; the counts are whole.
    const int recorderPlace =
        bench.measurement.setup == Setup::Variance ? -numbers::kReadingDecimals : 0;
    ReadingComparison comparison;
    // exactDigits keeps every digit of the reading, so rounding happens only at the cell's or the
    // written place.
    comparison.compare("регистратор", bench.recorder, exactDigits(reading.recorder), recorderPlace);
    comparison.compare("количество опытов", bench.trials,
                       exactDigits(static_cast<std::uint64_t>(reading.trials)), 0);
    comparison.compare("счётчик", bench.counter,
                       exactDigits(static_cast<std::uint64_t>(reading.counter)), 0);
    Verdict verdict = comparison.verdict();
    // The derived cells are recomputed from the replayed reading, not from the row's written one.
    // A wrong reading therefore shows up in the estimate and interval cells too.
    const std::vector<std::string> expected = entryCells(row, reading);
    compareDerivedCells(row, expected,
                        {Column::Estimate, Column::EstimateLow, Column::EstimateHigh,
                         Column::ProbabilityTheory, Column::ReadingTheory, Column::ReadingLow,
                         Column::ReadingHigh},
                        {Column::Agreement, Column::Command}, verdict.differences);
    // Derived-cell differences come after the reading comparison built its verdict, so they must
    // turn a Match into a Mismatch and drop the precision note here.
    if (!verdict.differences.empty()) {
        verdict.outcome = Outcome::Mismatch;
        verdict.precisionNote.clear();
    }
    // The reading is kept whatever the outcome. outsideInterval follows the recomputed «Согласие»
    // cell, not the written one.
    verdict.reading = reading;
    verdict.outsideInterval = expected[Column::Agreement] == "нет";
    return verdict;
}

Verdict replaySeries(const JournalRow& row, const SeriesRow& series,
                     const ReplaySettings& settings) {
    namespace analysis = detector::analysis;
    analysis::SeriesRequest request;
    // A command that its reader refuses leaves the row unchecked, with the reader's message as the
    // reason.
    try {
        request = arguments::seriesRequest({series.words.begin(), series.words.end()});
    } catch (const arguments::UsageError& error) {
        return {Outcome::Unchecked,
                {},
                "команда проверки не читается: " + error.message,
                {},
                {},
                {},
                false};
    }
    // A command seed other than the row's is a difference (Mismatch), not a reason to leave the
    // row unchecked.
    if (request.seed != row.seed)
        return verdictOf({{"начальное значение", std::to_string(row.seed),
                           std::to_string(request.seed) + " (в команде)"}});
    // The measure path comes from the settings, whatever the command named.
    request.path = settings.path;
    // The rows already run side by side; a series row takes one thread like any other.
    request.threads = 1;
    // The callback reports false once the stop flag is set; an empty result then means the draw
    // was stopped and the row stays unchecked.
    const auto rows = analysis::drawSeries(
        request, [&](long) { return !settings.stop || !settings.stop->load(); });
    if (!rows)
        return {Outcome::Unchecked, {}, "проверка остановлена", {}, {}, {}, false};
    std::vector<Difference> differences;
    if (const std::int64_t total = detector::analysis::seriesTotal(*rows); total != series.total)
        differences.push_back({"итог серии", series.totalText, std::to_string(total)});
    try {
        // A series row has no reading, so the entry is built from an empty one, and only the gain,
        // threshold and command cells are compared. An EntryProblem from building it leaves the
        // row unchecked.
        compareDerivedCells(row, entryCells(row, {}), {Column::Gain, Column::Threshold},
                            {Column::Command}, differences);
    } catch (const EntryProblem& problem) {
        return {Outcome::Unchecked, {}, problem.reason, {}, {}, {}, false};
    }
    return verdictOf(std::move(differences));
}

} // namespace

std::string variantNote(const JournalRow& row) {
    namespace analysis = detector::analysis;
    // Only bench rows that name a variant get a note.
    const auto* bench = std::get_if<BenchRow>(&row.replay);
    if (!bench || row.variant.empty())
        return {};
    const std::optional<std::uint64_t> number = cellWhole(row.variant, UINT64_MAX);
    if (!number)
        return "внимание: вариант «" + row.variant +
               "» не читается как номер, K и H не сверены с заданиями";
    // Numbers above kMaxVariantNumber are treated as no variant before the cast, so the cast to
    // int sees only numbers in the table's range.
    const std::optional<analysis::Variant> variant =
        *number <= static_cast<std::uint64_t>(analysis::kMaxVariantNumber)
            ? analysis::findVariant(static_cast<int>(*number))
            : std::nullopt;
    if (!variant)
        return "внимание: варианта " + std::to_string(*number) + " нет (номера от 1 до " +
               std::to_string(analysis::kMaxVariantNumber) + "), K и H не сверены с заданиями";
    if (analysis::variantTask(*variant, bench->measurement.setup, bench->measurement.gain,
                              bench->measurement.threshold))
        return {};
    return "внимание: K и H не из заданий варианта " + std::to_string(*number);
}

Verdict replayRow(const JournalRow& row, const ReplaySettings& settings,
                  detector::DetectorModel& model) {
    // Rows that are neither bench nor series keep this verdict, with the row's own problem as the
    // reason. The variant note is added whatever the outcome.
    Verdict verdict{Outcome::Unchecked, {}, row.problem, {}, {}, {}, false};
    if (const auto* bench = std::get_if<BenchRow>(&row.replay))
        verdict = replayBench(row, *bench, model);
    else if (const auto* series = std::get_if<SeriesRow>(&row.replay))
        verdict = replaySeries(row, *series, settings);
    verdict.variantNote = variantNote(row);
    return verdict;
}

bool replayRows(std::span<const JournalRow> rows, const ReplaySettings& settings,
                const std::function<bool(std::size_t, const Verdict&)>& take) {
    // Each worker made here owns its own DetectorModel, so no two workers share model state.
    // replayBench re-seeds the model for every row, which makes the constructor's seed irrelevant.
    const auto makeWorker = [&] {
        return [&, model = std::make_unique<detector::DetectorModel>(0, settings.path)](
                   std::size_t index) { return replayRow(rows[index], settings, *model); };
    };
    return detector::orderedParallelMap(rows.size(), settings.threads, makeWorker,
                                        [&](std::size_t index, const Verdict& verdict) {
                                            // The stop flag is checked before each hand-off, so no
                                            // verdict is passed on after a stop.
                                            if (settings.stop && settings.stop->load())
                                                return false;
                                            return take(index, verdict);
                                        });
}

namespace {

// An unreadable command is charged kRefusedSeriesWork, since reading it may already have cost that
// much.
std::uint64_t seriesWork(const SeriesRow& series) {
    namespace analysis = detector::analysis;
    analysis::SeriesRequest request;
    try {
        request = arguments::seriesRequest({series.words.begin(), series.words.end()});
    } catch (const arguments::UsageError&) {
        return kRefusedSeriesWork;
    }
    // A ROC series writes two table rows per point. For example, 10 threshold points give 20 rows,
    // and (20 + 399) / 400 = 1 measurement is added to the run count, rounding up.
    const std::size_t points = request.overGains ? request.gains.size() : request.thresholds.size();
    const std::uint64_t tableRows = points * (request.kind == analysis::SeriesKind::Roc ? 2 : 1);
    return static_cast<std::uint64_t>(analysis::seriesRunCount(request)) +
           (tableRows + kTableRowsPerMeasurement - 1) / kTableRowsPerMeasurement;
}

// «40 с», «5 мин», «3 ч», «12 сут».
std::string durationText(double seconds) {
    // A unit is taken once the time reaches 1.5 of it. 80 s stays «80 с», 90 s becomes «2 мин»
    // (llround rounds 1.5 up), and under a second shows «1 с».
    const struct {
        double seconds;
        const char* unit;
    } units[] = {{86400, "сут"}, {3600, "ч"}, {60, "мин"}};
    for (const auto& unit : units)
        if (seconds >= 1.5 * unit.seconds)
            return std::to_string(std::llround(seconds / unit.seconds)) + " " + unit.unit;
    return std::to_string(std::max(1LL, std::llround(seconds))) + " с";
}

} // namespace

ReplayWork replayWork(std::span<const JournalRow> rows, const ReplaySettings& settings,
                      std::uint64_t budget) {
    // The bench rows are counted at once; only the series rows' commands take reading.
    ReplayWork work;
    std::vector<const SeriesRow*> series;
    for (const JournalRow& row : rows) {
        // Each bench row adds one measurement.
        work.measurements += std::holds_alternative<BenchRow>(row.replay);
        if (const auto* seriesRow = std::get_if<SeriesRow>(&row.replay))
            series.push_back(seriesRow);
    }
    std::size_t summed = 0;
    const auto makeWorker = [&] {
        return [&](std::size_t index) { return seriesWork(*series[index]); };
    };
    // When the bench rows alone pass the budget, no series command is read at all, and partial is
    // then set whenever there are series rows.
    if (work.measurements <= budget)
        detector::orderedParallelMap(series.size(), settings.threads, makeWorker,
                                     [&](std::size_t, std::uint64_t measurements) {
                                         work.measurements += measurements;
                                         ++summed;
                                         // Summing stops at the first total past the budget or on
                                         // the stop flag; summed counts only the rows actually
                                         // added.
                                         return work.measurements <= budget &&
                                                !(settings.stop && settings.stop->load());
                                     });
    work.partial = summed < series.size();
    return work;
}

std::string workRefusal(const ReplayWork& work, std::uint64_t budget) {
    // A partial sum is only a lower bound, hence «не менее» for both the count and the time.
    const std::string about = work.partial ? "не менее " : "около ";
    const double seconds =
        static_cast<double>(work.measurements) * detector::analysis::kSecondsPerRun;
    return "проверка займёт " + about + std::to_string(work.measurements) +
           " измерений по 1000 опытов (" + about + durationText(seconds) +
           " на одном ядре), больше допустимых " + std::to_string(budget);
}

std::string_view outcomeWord(Outcome outcome) {
    // Unchecked, and any value outside the three, falls through to «не проверяется».
    switch (outcome) {
    case Outcome::Match:
        return "совпадает";
    case Outcome::Mismatch:
        return "не совпадает";
    case Outcome::Unchecked:
        break;
    }
    return "не проверяется";
}

std::string verdictDetail(const Verdict& verdict) {
    // The reason is shown only for an unchecked verdict. Then come the differences, then the
    // precision note before the variant note, all joined by «; ».
    std::string detail = verdict.outcome == Outcome::Unchecked ? verdict.reason : std::string();
    for (const Difference& d : verdict.differences)
        detail += (detail.empty() ? "" : "; ") + d.what + ": в журнале " + d.journal +
                  ", при повторе " + d.replay;
    for (const std::string& note : {verdict.precisionNote, verdict.variantNote})
        if (!note.empty())
            detail += (detail.empty() ? "" : "; ") + note;
    return detail;
}

FileCounts countVerdicts(const std::vector<Verdict>& verdicts) {
    FileCounts counts;
    counts.rows = verdicts.size();
    for (const Verdict& verdict : verdicts) {
        counts.matching += verdict.outcome == Outcome::Match;
        counts.mismatching += verdict.outcome == Outcome::Mismatch;
        counts.unchecked += verdict.outcome == Outcome::Unchecked;
    }
    // Checked counts only replayed rows, so rows = checked + unchecked.
    counts.checked = counts.matching + counts.mismatching;
    return counts;
}

namespace {

std::string orUnset(const std::string& text, std::string_view unset) {
    return text.empty() ? std::string(unset) : text;
}

} // namespace

std::string summaryText(const CheckedFile& file) {
    const FileCounts counts = countVerdicts(file.verdicts);
    const JournalFile& j = file.journal;
    // Each empty header field is replaced by its «не указан(а)» word, so the summary never shows a
    // blank.
    return "студент " + orUnset(j.student, "не указан") + ", группа " +
           orUnset(j.group, "не указана") + ", вариант " + orUnset(j.variant, "не указан") +
           "; строк " + std::to_string(counts.rows) + ", проверено " +
           std::to_string(counts.checked) + ", совпадают " + std::to_string(counts.matching) +
           ", не совпадают " + std::to_string(counts.mismatching) + ", не проверяются " +
           std::to_string(counts.unchecked);
}

std::vector<std::string> fileWarnings(const CheckedFile& file) {
    std::vector<std::string> warnings;
    const JournalFile& journal = file.journal;
    if (journal.rows.empty())
        warnings.push_back("в файле " + file.name +
                           " нет ни одной строки журнала, проверять нечего");
    if (journal.formulaCellCount > 0) {
        std::string places;
        for (const CellPlace& place : journal.formulaCells)
            places += (places.empty() ? "" : "; ") + std::string("строка ") +
                      std::to_string(place.line) + ", " + place.column;
        // formulaCells may list fewer places than formulaCellCount, and the remainder is summed up
        // as «и ещё N».
        if (journal.formulaCellCount > journal.formulaCells.size())
            places +=
                " и ещё " + std::to_string(journal.formulaCellCount - journal.formulaCells.size());
        warnings.push_back("в файле " + file.name +
                           " ячейки, которые электронная таблица выполнит как формулы: " + places);
    }
    return warnings;
}

namespace {

std::string rowPlace(const CheckedFile& file, const JournalRow& row) {
    return file.name + (row.number.empty() ? "" : " № " + row.number) + " (строка " +
           std::to_string(row.line) + ")";
}

std::string studentOf(const CheckedFile& file) {
    return file.journal.student.empty() ? "студент не указан" : file.journal.student;
}

// The seeds each file's replayable rows carry, with the files in order.
void sameSeedWarnings(std::span<const CheckedFile> files, std::vector<std::string>& warnings) {
    // Seeds are collected per file in a set, so a file that repeats a seed is listed once for it.
    // Rows with a problem are left out. The map orders the warnings by ascending seed.
    std::map<std::uint32_t, std::vector<std::size_t>> filesBySeed;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::set<std::uint32_t> seeds;
        for (const JournalRow& row : files[f].journal.rows)
            if (row.problem.empty())
                seeds.insert(row.seed);
        for (const std::uint32_t seed : seeds)
            filesBySeed[seed].push_back(f);
    }
    for (const auto& [seed, holders] : filesBySeed) {
        std::set<std::string> students;
        for (const std::size_t f : holders)
            students.insert(files[f].journal.student);
        // A seed is skipped when only one file holds it, or when all its files name the same
        // non-empty student. Files with no student named still warn, since the lone empty name
        // counts as unknown, not as one person.
        if (holders.size() < 2 || (students.size() < 2 && !students.begin()->empty()))
            continue;
        std::string list;
        for (const std::size_t f : holders)
            list += (list.empty() ? "" : ", ") + files[f].name + " (" + studentOf(files[f]) + ")";
        warnings.push_back("начальное значение " + std::to_string(seed) +
                           " в файлах разных студентов: " + list);
    }
}

// «2 раза», «5 раз».
std::string timesText(std::size_t count) {
    // 2 to 4 as the last digit takes «раза» unless the number ends in 12 to 14. So 22 gives «22
    // раза», while 12 and 1 give «12 раз» and «1 раз».
    const bool few = count % 10 >= 2 && count % 10 <= 4 && (count % 100 < 12 || count % 100 > 14);
    return std::to_string(count) + (few ? " раза" : " раз");
}

// A bench row by its seed and position, a series row by its command.
std::string rowKey(const JournalRow& row) {
    // The key doubles as the warning's wording. Rows of neither kind give an empty key and are not
    // compared.
    if (const auto* bench = std::get_if<BenchRow>(&row.replay))
        return "начальным значением " + std::to_string(row.seed) + " и положением " +
               std::to_string(bench->measurement.position);
    if (const auto* series = std::get_if<SeriesRow>(&row.replay)) {
        std::string command = "detector-measure series";
        for (const std::string& word : series->words)
            command += " " + word;
        return "командой «" + command + "»";
    }
    return {};
}

void sameRowWarnings(std::span<const CheckedFile> files, std::vector<std::string>& warnings) {
    std::map<std::string, std::vector<std::string>> placesByKey;
    // order keeps keys in first-seen order, so warnings follow files and rows as given rather than
    // the map's sorted order.
    std::vector<std::string> order;
    for (const CheckedFile& file : files)
        for (const JournalRow& row : file.journal.rows)
            if (std::string key = rowKey(row); !key.empty()) {
                auto& places = placesByKey[key];
                if (places.empty())
                    order.push_back(key);
                places.push_back(rowPlace(file, row));
            }
    for (const std::string& key : order)
        if (const auto& places = placesByKey[key]; places.size() > 1) {
            std::string list;
            for (const std::string& place : places)
                list += (list.empty() ? "" : ", ") + place;
            warnings.push_back("строка с " + key + " встречается " + timesText(places.size()) +
                               ": " + list);
        }
}

} // namespace

std::vector<std::string> seedWarnings(std::span<const CheckedFile> files) {
    std::vector<std::string> warnings;
    // Only the seed check runs, not the repeated-row one.
    sameSeedWarnings(files, warnings);
    return warnings;
}

std::vector<std::string> crossFileWarnings(std::span<const CheckedFile> files) {
    std::vector<std::string> warnings;
    // Seed warnings come before repeated-row warnings in the result.
    sameSeedWarnings(files, warnings);
    sameRowWarnings(files, warnings);
    return warnings;
}

} // namespace journal
