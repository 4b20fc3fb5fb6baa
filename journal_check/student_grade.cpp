/*
 * Grades each checked journal file as genuine, copied, edited, missing rows, not one session, or
 * unchecked. gradeAlone takes the mismatched and unchecked rows from the file's verdicts. It runs
 * SessionCheck over the rows in file order to find «№» jumps and generator positions that do not
 * follow, and measures task progress from the matching rows. findCopies then compares files
 * pairwise by the generator state each row starts from, and kindOf picks one kind by a fixed
 * priority. The remaining functions turn a grade into Russian text or a key.
 */
#include "student_grade.h"

#include "model/detector_model.h"
#include "model/generator_jump.h"
#include "model/generator_position.h"
#include "row_entry.h"

#include <algorithm>
#include <map>
#include <set>

namespace journal {
namespace {

namespace analysis = detector::analysis;
using detector::Setup;

// The most measurements that rows deleted between two others can have held: far more than a lab
// session makes, so that the search for them stays short.
constexpr std::uint64_t kMostDeletedMeasurements = 1000000;

// A row whose «№» is empty or not a whole number up to 2^30 has none; SessionCheck then leaves it
// out of the numbering check.
std::optional<std::uint64_t> rowNumber(const JournalRow& row) {
    return cellWhole(row.number, 1u << 30);
}

// Messages show a dash for a row with no «№».
std::string numberText(const JournalRow& row) {
    return row.number.empty() ? std::string("—") : row.number;
}

// The generator steps a measurement of each kind takes on the bench.
struct MeasurementSteps {
    std::uint64_t variance = 0;
    std::uint64_t count = 0;
};

const MeasurementSteps& measurementSteps() {
    // Computed once, on first call, from a model, and shared afterwards.
    static const MeasurementSteps steps = [] {
        const detector::DetectorModel model(0);
        return MeasurementSteps{detector::measurementSteps(model, Setup::Variance),
                                detector::measurementSteps(model, Setup::FalseAlarm)};
    }();
    return steps;
}

// Every setup other than Variance is counted with the false-alarm measurement's steps.
std::uint64_t stepsOf(Setup setup) {
    return setup == Setup::Variance ? measurementSteps().variance : measurementSteps().count;
}

// Whether `steps` generator steps are those of some measurements, at most `most` of them: a
// variances and n − a counts make a·variance + (n − a)·count steps.
bool measurementsMake(std::uint64_t steps, std::uint64_t most) {
    // Suppose a variance took 5 steps and a count 3, and steps = 11. Then fewest = 3 and largest =
    // 3, and n = 3 leaves extra = 2, exactly one difference. One variance and two counts make it,
    // so the answer is true. Zero steps is always made, by zero measurements.
    const auto [variance, count] = measurementSteps();
    const std::uint64_t difference = variance - count;
    // fewest is the count needed if all were variances, rounded up; largest is the count if all
    // were counts, capped by most.
    const std::uint64_t fewest = (steps + variance - 1) / variance;
    const std::uint64_t largest = std::min(steps / count, most);
    for (std::uint64_t n = fewest; n <= largest; ++n) {
        const std::uint64_t extra = steps - n * count;
        // extra / difference is the number a of variances, which cannot exceed n.
        if (extra % difference == 0 && extra / difference <= n)
            return true;
    }
    return false;
}

// Where the rows show that they are not all there, or not one session's: a «№» that jumps or goes
// back, and bench rows whose generator positions do not follow each other.
class SessionCheck {
public:
    // Keeps a reference to the grade it fills. The rows passed to take must outlive the check,
    // since it keeps pointers to the last bench row.
    explicit SessionCheck(StudentGrade& grade) : m_grade(grade) {}

    // Rows must come in file order. Series rows take part only through their «№»; an unreadable
    // row also breaks the chain of positions.
    void take(const JournalRow& row) {
        takeNumber(row);
        if (const auto* bench = std::get_if<BenchRow>(&row.replay))
            takeBench(row, *bench);
        else if (std::holds_alternative<std::monostate>(row.replay))
            unknownPosition();
    }

    // Rows out of order or of other sessions make every gap between them meaningless: the
    // verdict is that they are not one session.
    void finish() {
        if (!m_grade.sessionProblem.empty())
            m_grade.gaps.clear();
    }

private:
    void takeNumber(const JournalRow& row) {
        const std::optional<std::uint64_t> number = rowNumber(row);
        if (!number)
            return;
        // A «№» at or below the last numbered row's means rows out of order. One more than a step
        // above it means rows deleted between them: 4 after 2 gives a gap between № 2 and № 4.
        if (m_lastNumber && *number <= m_lastNumber->first)
            notOneSession("строка № " + row.number + " стоит после № " + m_lastNumber->second);
        else if (m_lastNumber && *number > m_lastNumber->first + 1)
            addGap(m_lastNumber->second, row.number);
        // Kept both as a number and as written, for messages.
        m_lastNumber = {{*number, row.number}};
    }

    // A row that cannot be read may be a bench row: where the next one stands is not checked.
    void unknownPosition() {
        // After an unreadable row, the next bench row is compared with nothing. If no bench row
        // came before, it is not checked as a first one either.
        if (m_lastBench)
            m_lastBench.reset();
        m_positionKnown = false;
    }

    void takeBench(const JournalRow& row, const BenchRow& bench) {
        // With no earlier bench row, the first one is checked only while no unreadable row has
        // come before it.
        if (!m_lastBench) {
            if (m_positionKnown)
                firstBench(row, bench);
        } else if (row.seed != m_lastBench->row->seed) {
            notOneSession("у строки № " + numberText(row) + " начальное значение " +
                          std::to_string(row.seed) + ", а у строки № " +
                          numberText(*m_lastBench->row) + " — " +
                          std::to_string(m_lastBench->row->seed));
        } else {
            const BenchRow& last = *m_lastBench->bench;
            // Where the previous measurement's generator steps ended.
            const std::uint64_t expected =
                last.measurement.position + stepsOf(last.measurement.setup);
            // A later position is a gap only when whole measurements of the two kinds can fill the
            // difference, at most kMostDeletedMeasurements of them. Any other mismatch means the
            // rows are not one session, and so does a position before the expected one.
            if (bench.measurement.position > expected &&
                measurementsMake(bench.measurement.position - expected, kMostDeletedMeasurements))
                addGap(m_lastBench->row->number, row.number);
            else if (bench.measurement.position != expected)
                notOneSession("положение генератора строки № " + numberText(row) + " " +
                              std::to_string(bench.measurement.position) + ", а строка № " +
                              numberText(*m_lastBench->row) + " кончилась на " +
                              std::to_string(expected));
        }
        // Every bench row becomes the last one whatever was found, so the chain goes on from it
        // and one bad row is reported once.
        m_lastBench = {{&row, &bench}};
    }

    // The first bench row stands where the measurements before it ended: at 0, or after at most
    // as many as its «№» leaves room for (rows cleared from the journal, or a journal continued).
    void firstBench(const JournalRow& row, const BenchRow& bench) {
        if (bench.measurement.position == 0)
            return;
        const std::optional<std::uint64_t> number = rowNumber(row);
        // A row numbered N leaves room for N − 1 earlier measurements; a row without a number, or
        // numbered 0, leaves none.
        const std::uint64_t before = number && *number > 0 ? *number - 1 : 0;
        if (measurementsMake(bench.measurement.position, before))
            return;
        // Reachable only by more measurements than its number allows: rows before it were removed,
        // recorded as a gap with no row before.
        if (measurementsMake(bench.measurement.position, kMostDeletedMeasurements))
            addGap({}, row.number);
        else
            notOneSession("положение генератора " + std::to_string(bench.measurement.position) +
                          " первой строки № " + numberText(row) +
                          " не достигается измерениями сеанса");
    }

    void addGap(const std::string& before, const std::string& after) {
        const RowGap gap{before, after};
        // The same pair of rows is recorded once.
        if (std::none_of(m_grade.gaps.begin(), m_grade.gaps.end(), [&](const RowGap& g) {
                return g.before == gap.before && g.after == gap.after;
            }))
            m_grade.gaps.push_back(gap);
    }

    void notOneSession(std::string why) {
        // Only the first reason is kept.
        if (m_grade.sessionProblem.empty())
            m_grade.sessionProblem = std::move(why);
    }

    struct LastBench {
        const JournalRow* row;
        const BenchRow* bench;
    };

    StudentGrade& m_grade;
    // The last readable «№», as a number and as written.
    std::optional<std::pair<std::uint64_t, std::string>> m_lastNumber;
    std::optional<LastBench> m_lastBench;
    // Turned false by the first unreadable row and never set back.
    bool m_positionKnown = true;
};

std::optional<analysis::CurveRun> curveOf(const JournalRow& row, const SeriesRow& series) {
    using Kind = session::Series::Kind;
    // A command that does not parse gives no curve rather than an error.
    try {
        const session::Series run = seriesOfRow(row, series);
        switch (run.kind) {
        case Kind::FalseAlarmOverThreshold:
            return analysis::CurveRun{analysis::SeriesKind::FalseAlarm, false, run.gain};
        case Kind::DetectionOverThreshold:
            return analysis::CurveRun{analysis::SeriesKind::Detection, false, run.gain};
        case Kind::DetectionOverGain:
            return analysis::CurveRun{analysis::SeriesKind::Detection, true, run.gain};
        case Kind::Roc:
            return analysis::CurveRun{analysis::SeriesKind::Roc, false, run.gain};
        case Kind::Distribution:
        case Kind::DetectionAtFalseAlarm: // task 3 counts its bench readings, not this curve
            break;
        }
    } catch (const EntryProblem&) {
    }
    return std::nullopt;
}

// How much of each task the matching rows do, when the file names one variant of the table.
std::optional<std::array<analysis::TaskProgress, 4>> tasksOf(const CheckedFile& file) {
    // A variant cell that is not a whole number up to kMaxVariantNumber, or names no variant of
    // the table, gives no task progress.
    const std::optional<std::uint64_t> number =
        cellWhole(file.journal.variant, analysis::kMaxVariantNumber);
    const std::optional<analysis::Variant> variant =
        number ? analysis::findVariant(static_cast<int>(*number)) : std::nullopt;
    if (!variant)
        return std::nullopt;
    std::vector<detector::Measurement> readings;
    std::vector<analysis::CurveRun> curves;
    // Verdicts run in row order; when the check stopped early, only rows with a verdict count.
    for (std::size_t i = 0; i < file.journal.rows.size() && i < file.verdicts.size(); ++i) {
        const JournalRow& row = file.journal.rows[i];
        if (file.verdicts[i].outcome != Outcome::Match)
            continue;
        if (const auto* bench = std::get_if<BenchRow>(&row.replay))
            readings.push_back(bench->measurement);
        else if (const auto* series = std::get_if<SeriesRow>(&row.replay))
            if (const auto curve = curveOf(row, *series))
                curves.push_back(*curve);
    }
    return analysis::taskProgress(*variant, readings, curves);
}

void takeVerdicts(const CheckedFile& file, StudentGrade& grade) {
    std::vector<std::string> unchecked;
    std::string firstReason;
    for (std::size_t i = 0; i < file.journal.rows.size() && i < file.verdicts.size(); ++i) {
        const JournalRow& row = file.journal.rows[i];
        const Verdict& verdict = file.verdicts[i];
        if (verdict.outcome == Outcome::Mismatch) {
            // An edited row is named by its «№» and the cells whose values differ from the replay.
            EditedRow edited{numberText(row), {}};
            for (const Difference& d : verdict.differences)
                edited.cells.push_back(d.what);
            grade.edited.push_back(std::move(edited));
        } else if (verdict.outcome == Outcome::Unchecked) {
            unchecked.push_back(numberText(row));
            // The message gives only the first unchecked row's reason.
            if (firstReason.empty())
                firstReason = verdict.reason;
        }
        // Summed over every verdict, matches included.
        grade.outsideInterval += verdict.outsideInterval;
    }
    // The checks run in this order, and only one reason is kept. Rows № 3 and № 7 unchecked give
    // «строки № 3, № 7 (…)», with the reason of № 3 in the brackets.
    if (file.journal.rows.empty())
        grade.uncheckedReason = "в файле нет ни одной строки журнала";
    else if (file.verdicts.size() < file.journal.rows.size())
        grade.uncheckedReason = "проверка остановлена";
    else if (!unchecked.empty()) {
        std::string numbers;
        for (const std::string& number : unchecked)
            numbers += (numbers.empty() ? "№ " : ", № ") + number;
        grade.uncheckedReason =
            (unchecked.size() == 1 ? "строка " : "строки ") + numbers + " (" + firstReason + ")";
    }
}

StudentGrade gradeAlone(const CheckedFile& file) {
    StudentGrade grade;
    grade.file = file.name;
    grade.student = file.journal.student;
    grade.group = file.journal.group;
    grade.variant = file.journal.variant;
    grade.sha256 = file.journal.sha256;
    takeVerdicts(file, grade);
    SessionCheck session(grade);
    // SessionCheck sees the rows in file order. finish comes after the last one, so a session
    // problem can clear the gaps.
    for (const JournalRow& row : file.journal.rows)
        session.take(row);
    session.finish();
    grade.tasks = tasksOf(file);
    return grade;
}

// Where the row starts: the generator's 64-bit state before a bench row's measurement, the state
// its seed gives and the rest of its command for a series row. The generator is one cycle through
// every state, so a seed is only another seed moved on: the state, not the seed and position,
// tells whether two rows are one measurement.
std::string rowStart(const JournalRow& row) {
    // A row with no replay gives an empty key, which findCopies and sharedRows leave out.
    detector::NoiseSource noise;
    noise.RandomSeed(row.seed);
    std::string key;
    if (const auto* bench = std::get_if<BenchRow>(&row.replay)) {
        // Jumping the seed's state by the position gives the state the measurement started from.
        key.append("b").append(std::to_string(
            detector::fast::generatorJump(bench->measurement.position).apply(noise.state())));
        return key;
    }
    const auto* series = std::get_if<SeriesRow>(&row.replay);
    if (!series)
        return key;
    // The seed is already in the key through the state, so --seed and its value are dropped from
    // the words, as two words or as --seed=N.
    key.append("s").append(std::to_string(noise.state()));
    for (std::size_t i = 0; i < series->words.size(); ++i) {
        if (series->words[i] == "--seed") {
            ++i;
            continue;
        }
        if (!series->words[i].starts_with("--seed="))
            key.append(" ").append(series->words[i]);
    }
    return key;
}

std::size_t sharedRows(const std::vector<std::string>& starts, const std::set<std::string>& other) {
    // Each row of the file counts, duplicates included, when its start is among the other file's
    // starts.
    return static_cast<std::size_t>(std::count_if(starts.begin(), starts.end(), [&](const auto& s) {
        return !s.empty() && other.contains(s);
    }));
}

void findCopies(std::span<const CheckedFile> files, std::vector<StudentGrade>& grades) {
    std::vector<std::vector<std::string>> starts(files.size());
    std::vector<std::set<std::string>> startSets(files.size());
    // grades must be in the same order as files, as gradeFiles builds them.
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const JournalRow& row : files[f].journal.rows)
            starts[f].push_back(rowStart(row));
        startSets[f] = {starts[f].begin(), starts[f].end()};
        // Unreplayable rows all share the empty key, which would otherwise match between any two
        // files.
        startSets[f].erase(std::string());
    }
    // Every ordered pair is compared, so a copy is named in both files' grades, each with its own
    // shared count and row total. The cost grows with the square of the number of files.
    for (std::size_t f = 0; f < files.size(); ++f)
        for (std::size_t g = 0; g < files.size(); ++g)
            if (f != g)
                if (const std::size_t shared = sharedRows(starts[f], startSets[g]))
                    grades[f].copies.push_back({files[g].name, files[g].journal.student, shared,
                                                files[f].journal.rows.size()});
}

// The first finding in this order decides the kind: copy, edited, deleted rows, not one session,
// unchecked. A grade with none is genuine.
GradeKind kindOf(const StudentGrade& grade) {
    if (!grade.copies.empty())
        return GradeKind::Copy;
    if (!grade.edited.empty())
        return GradeKind::Edited;
    if (!grade.gaps.empty())
        return GradeKind::Deleted;
    if (!grade.sessionProblem.empty())
        return GradeKind::NotOneSession;
    if (!grade.uncheckedReason.empty())
        return GradeKind::Unchecked;
    return GradeKind::Genuine;
}

// «из 1 строки», «из 21 строки», «из 53 строк».
std::string ofRows(std::size_t rows) {
    // 1, 21 and 101 take «строки»; 11, 111, 5 and 53 take «строк».
    const bool one = rows % 10 == 1 && rows % 100 != 11;
    return "из " + std::to_string(rows) + (one ? " строки" : " строк");
}

// The named rows, the first few of them and how many more.
constexpr std::size_t kNamedEditedRows = 10;

// Two rows give «изменены строки № 4 (K, H), № 9 (H)». Past ten rows the rest are counted as «и
// ещё N».
std::string editedText(const std::vector<EditedRow>& edited) {
    std::string rows;
    for (std::size_t i = 0; i < edited.size() && i < kNamedEditedRows; ++i) {
        std::string cells;
        for (const std::string& cell : edited[i].cells)
            cells += (cells.empty() ? "" : ", ") + cell;
        rows += (rows.empty() ? "№ " : ", № ") + edited[i].number + " (" + cells + ")";
    }
    if (edited.size() > kNamedEditedRows)
        rows += " и ещё " + std::to_string(edited.size() - kNamedEditedRows);
    return (edited.size() == 1 ? "изменена строка " : "изменены строки ") + rows;
}

std::string copyText(const StudentGrade& grade, const CopyPair& copy) {
    // Two files of one name are told apart by their files.
    const bool byFile = copy.otherStudent.empty() || copy.otherStudent == grade.student;
    // Otherwise the other journal is named by its student.
    const std::string whose = byFile ? "файла " + copy.otherFile : copy.otherStudent;
    return "копия журнала " + whose + " (" + std::to_string(copy.shared) + " " + ofRows(copy.rows) +
           ")";
}

std::string gapText(const RowGap& gap) {
    // An empty before marks rows removed ahead of the first bench row.
    if (gap.before.empty())
        return "удалены строки перед № " + gap.after;
    return "удалены строки между № " + gap.before + " и № " + gap.after;
}

} // namespace

std::vector<StudentGrade> gradeFiles(std::span<const CheckedFile> files) {
    std::vector<StudentGrade> grades;
    // Each file is graded alone first, since findCopies appends to these grades by index.
    for (const CheckedFile& file : files)
        grades.push_back(gradeAlone(file));
    findCopies(files, grades);
    for (StudentGrade& grade : grades)
        grade.kind = kindOf(grade);
    return grades;
}

// For a file that could not be read or checked; it has no rows, so it has no other findings.
StudentGrade uncheckedGrade(const std::string& file, const std::string& reason,
                            const std::string& sha256) {
    StudentGrade grade;
    grade.kind = GradeKind::Unchecked;
    grade.file = file;
    grade.uncheckedReason = reason;
    grade.sha256 = sha256;
    return grade;
}

std::string verdictText(const StudentGrade& grade) {
    // Parts follow kindOf's priority order, but unlike the kind the text lists every finding,
    // joined by «; ».
    std::vector<std::string> parts;
    for (const CopyPair& copy : grade.copies)
        parts.push_back(copyText(grade, copy));
    if (!grade.edited.empty())
        parts.push_back(editedText(grade.edited));
    for (const RowGap& gap : grade.gaps)
        parts.push_back(gapText(gap));
    if (!grade.sessionProblem.empty())
        parts.push_back("позиции не из одного сеанса: " + grade.sessionProblem);
    if (!grade.uncheckedReason.empty())
        parts.push_back("не проверяется: " + grade.uncheckedReason);
    if (parts.empty())
        return "подлинный";
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

std::string copyExplanation() {
    return "Копия: строки двух журналов начинаются с тех же состояний генератора, то есть это одни "
           "и те же измерения, под каким бы начальным значением они ни были записаны. Кто у кого "
           "списал, по журналам не узнать, поэтому копия названа в строке каждого из двух "
           "студентов.";
}

std::string tasksText(const StudentGrade& grade) {
    if (!grade.tasks)
        return "—";
    std::string text;
    // Gives, for example, «1: 2/3, 2: нет»: done out of asked, or «нет» when nothing is done.
    for (const analysis::TaskProgress& task : *grade.tasks)
        text += (text.empty() ? "" : ", ") + std::to_string(task.task) + ": " +
                (task.done == 0 ? std::string("нет")
                                : std::to_string(task.done) + "/" + std::to_string(task.asked));
    return text;
}

std::string_view gradeKindKey(GradeKind kind) {
    switch (kind) {
    case GradeKind::Genuine:
        return "genuine";
    case GradeKind::Copy:
        return "copy";
    case GradeKind::Edited:
        return "edited";
    case GradeKind::Deleted:
        return "deleted";
    case GradeKind::NotOneSession:
        return "not_one_session";
    case GradeKind::Unchecked:
        // Unchecked falls through to the key after the switch, and so does any value outside the
        // cases.
        break;
    }
    return "unchecked";
}

} // namespace journal
