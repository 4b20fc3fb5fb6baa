// Replaying a journal's rows and judging them: a bench row from its seed and generator position,
// each reading compared to as many digits as its cell carries; a series row by its command, its
// total compared. The rows run side by side on threads, their verdicts handed on in order.
#pragma once

#include "analysis/trial_draws.h"
#include "analysis/value_range.h"
#include "journal_rows.h"
#include "model/measure_path.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

enum class Outcome { Match, Mismatch, Unchecked };

// A value the row gives otherwise than its replay.
struct Difference {
    std::string what; // «регистратор», «количество опытов», «счётчик», «итог серии»…
    std::string journal;
    std::string replay;
};

struct Verdict {
    Outcome outcome = Outcome::Unchecked;
    std::vector<Difference> differences; // when it does not match
    std::string reason;                  // why it is not checked
    // A matching bench row with a reading written to fewer digits than the program writes (not
    // only without its trailing zeros): a warning beside the verdict; empty otherwise.
    std::string precisionNote;
    // A bench row whose K and H belong to none of its variant's tasks: a warning beside the
    // verdict, which it does not change; empty otherwise.
    std::string variantNote;
    // What a replayed bench row's instruments showed, every digit.
    detector::Reading reading;
    // A replayed bench row whose reading lies outside its 95 % interval or range (its
    // «Согласие» is «нет» when recomputed).
    bool outsideInterval = false;
};

struct ReplaySettings {
    unsigned threads = 1;
    detector::MeasurePath path = detector::bestMeasurePath();
    const std::atomic<bool>* stop = nullptr; // when set and true, the replay ends soon
};

// Whether a bench row's setup, K and H belong to a task of the variant its row names, read as
// other whole-number cells are («7», «7,0», «+7»): empty when they do or when the row names no
// variant; otherwise the warning, which also says when the variant cannot be read or is none of
// the table's.
std::string variantNote(const JournalRow& row);

// Replays one row on the model (which it seeds and moves as the row says).
Verdict replayRow(const JournalRow& row, const ReplaySettings& settings,
                  detector::DetectorModel& model);

// Replays the rows on up to settings.threads threads and hands each verdict to
// take(index, verdict) on the calling thread in the rows' order. take returning false, or the
// stop flag, ends the replay; true when every verdict was taken.
bool replayRows(std::span<const JournalRow> rows, const ReplaySettings& settings,
                const std::function<bool(std::size_t, const Verdict&)>& take);

// The work of replaying rows is counted in measurements of 1000 trials, each about
// detector::analysis::kSecondsPerRun on one core: a bench row is one measurement, a series row
// its runs as analysis counts them and its table's rows, each row's count and exact interval about
// 1/kTableRowsPerMeasurement of a measurement (measured: 10 001 rows take 40 ms, a run 2 ms).
inline constexpr std::uint64_t kTableRowsPerMeasurement = 400;
// A series command that its reader refuses may have built two ranges of the most values first.
inline constexpr std::uint64_t kRefusedSeriesWork =
    2 * detector::analysis::kMaxRangeValues / kTableRowsPerMeasurement;
// The most work a file may ask for unless the check is told otherwise: about a minute on one core,
// far more than a lab's tasks ask (their curves take 20 to 50 runs a value), far less than the
// days that a few hundred bytes naming the widest series could ask for.
inline constexpr std::uint64_t kDefaultWorkBudget = 20000;

struct ReplayWork {
    std::uint64_t measurements = 0;
    bool partial = false; // the summing stopped before the last row: the work is at least this
};

// The work of replaying the rows, summed on settings.threads threads (reading each series row's
// command, which is work of its own) up to the first sum past the budget, or the stop flag.
ReplayWork replayWork(std::span<const JournalRow> rows, const ReplaySettings& settings,
                      std::uint64_t budget);

// Why the replay of a file is refused: its work, with the time it takes, past the budget.
std::string workRefusal(const ReplayWork& work, std::uint64_t budget);

// «совпадает», «не совпадает» or «не проверяется».
std::string_view outcomeWord(Outcome outcome);
// What the verdict adds to its word: each difference as «счётчик: в журнале 9, при повторе 8»,
// or the reason it is not checked, then its warnings; empty for a match without them.
std::string verdictDetail(const Verdict& verdict);

// A journal file with the verdicts of its rows, by the name it was given.
struct CheckedFile {
    std::string name;
    JournalFile journal;
    std::vector<Verdict> verdicts;
};

struct FileCounts {
    std::size_t rows = 0;
    std::size_t checked = 0; // rows replayed: those that match and those that do not
    std::size_t matching = 0;
    std::size_t mismatching = 0;
    std::size_t unchecked = 0;

    // Whether the file shows its rows to be what the program measured: it has rows, and every
    // one of them matches.
    bool passes() const { return rows > 0 && mismatching == 0 && unchecked == 0; }
};

FileCounts countVerdicts(const std::vector<Verdict>& verdicts);

// «студент …, группа …, вариант …; строк 8, проверено 7, совпадают 6, не совпадают 1, не
// проверяются 1».
std::string summaryText(const CheckedFile& file);

// What a file itself warns of: that it has no rows to check, and its cells that a spreadsheet
// would run as formulas.
std::vector<std::string> fileWarnings(const CheckedFile& file);

// The rows that cannot belong to one honest session of one student: the same seed in files of
// different students, and the same row (seed and position, or series command) twice.
std::vector<std::string> crossFileWarnings(std::span<const CheckedFile> files);

// Only the first kind: the same seed in files of different students, one warning a seed. Where
// the rows themselves repeat, the grade names the copy once for the whole file.
std::vector<std::string> seedWarnings(std::span<const CheckedFile> files);

} // namespace journal
