/*
 * Keeps a lab session, the cached cells of its shown rows, a detector model and the generator's
 * position together, so each measurement continues the generator where the last one stopped.
 * measure appends one entry and caches just that row's cells, while setWho and reopen rewrite
 * every cached row. reopen also rebuilds the model at the position the saved journal reached. The
 * free functions give the page its titles, field rules, task setups and seed.
 */
#include "web_bench.h"

#include "arguments/command_arguments.h"
#include "journal_check/reopen.h"
#include "model/generator_position.h"
#include "model/measure_path.h"
#include "session/file_names.h"
#include "session/journal_format.h"

#include <stdexcept>

namespace web {
namespace {

// The entry fields take four characters as typed; a task's value arrives whole.
constexpr int kFieldTypingLimit = 4;

// Used at construction with position 0 and on reopen with the journal's continuation, so later
// measurements draw the numbers that follow the saved ones.
std::unique_ptr<detector::DetectorModel> modelAt(std::uint32_t seed, std::uint64_t position) {
    auto model = std::make_unique<detector::DetectorModel>(seed, detector::bestMeasurePath());
    detector::startAt(*model, seed, position);
    return model;
}

} // namespace

Bench::Bench(std::uint32_t seed) : m_model(modelAt(seed, 0)) {
    m_session.seed = seed;
}

std::string Bench::setWho(const std::string& student, const std::string& group,
                          const std::string& variant) {
    // All three values are parsed before any is assigned, so a UsageError from any of them leaves
    // the session as it was.
    try {
        std::string studentName = arguments::nameValue("Студент", student);
        std::string groupName = arguments::nameValue("Группа", group);
        std::optional<int> variantNumber;
        // An empty variant means none; otherwise it must be a whole number from 1 to 99.
        if (!variant.empty())
            variantNumber = static_cast<int>(arguments::wholeInRange("Вариант", variant, 1, 99));
        m_session.student = std::move(studentName);
        m_session.group = std::move(groupName);
        m_session.variant = variantNumber;
        // Every row carries who made the session as they are now.
        writeAllCells();
        return {};
    } catch (const arguments::UsageError& error) {
        return error.message;
    }
}

// An index with no setup throws std::invalid_argument before anything is measured or journaled.
Displays Bench::measure(int setupIndex, double gain, double threshold, const std::string& time) {
    const std::optional<detector::Setup> setup = detector::setupAt(setupIndex);
    if (!setup)
        throw std::invalid_argument("no setup at this item of the list");
    const detector::Settings settings{gain, threshold};
    // The measurement records the position it started at; only afterwards does the position move
    // on by the steps the setup uses.
    const detector::Measurement made{*setup, gain, threshold,
                                     detector::measure(*m_model, *setup, settings), m_position};
    m_position += detector::measurementSteps(*m_model, *setup);
    session::appendEntry(m_session, time, made);
    // Only the new entry's cells are computed and appended, so earlier rows are not recomputed.
    m_cells.push_back(session::rowCells(m_session, m_session.entries.back()));
    const std::vector<std::string>& cells = m_cells.back();
    return {cells[session::Recorder], cells[session::Trials], cells[session::Counter]};
}

double Bench::lastReading() const {
    // Searches from the newest entry back, skipping entries that are not measurements; gives 0.0
    // when there is none.
    for (auto entry = m_session.entries.rbegin(); entry != m_session.entries.rend(); ++entry)
        if (const auto* m = std::get_if<detector::Measurement>(&entry->made))
            return m->reading.recorder;
    return 0.0;
}

std::string Bench::reopen(const std::string& bytes) {
    auto reopened = journal::reopenJournal(bytes, {1, detector::bestMeasurePath(), nullptr});
    // On a journal that cannot be reopened, it returns before touching the model, position,
    // session or cells.
    if (const auto* problem = std::get_if<journal::ReopenProblem>(&reopened))
        return problem->reason;
    session::Session& session = std::get<session::Session>(reopened);
    const journal::Continuation after = journal::continuationOf(session);
    // The model is rebuilt from the journal's own seed, not the seed the bench was created with.
    m_model = modelAt(session.seed, after.position);
    m_position = after.position;
    m_session = std::move(session);
    writeAllCells();
    return {};
}

void Bench::writeAllCells() {
    m_cells.clear();
    // Only the entries that are shown get cells, so row numbers count shown rows.
    for (const session::Entry& entry : session::shownEntries(m_session))
        m_cells.push_back(session::rowCells(m_session, entry));
}

int Bench::rowCount() const {
    return static_cast<int>(m_cells.size());
}

const std::vector<std::string>& Bench::rowCells(int row) const {
    // at() throws std::out_of_range for a row below 0 or past the last.
    return m_cells.at(std::size_t(row));
}

std::string Bench::journalCsv() const {
    // Built from the cached cells, so saving does not recompute a row's theory or interval.
    return session::journalCsv(m_cells);
}

std::string Bench::journalFileName() const {
    return session::documentName("Журнал", m_session) + ".csv";
}

std::vector<std::string> columnTitles() {
    std::vector<std::string> titles;
    for (const session::JournalColumn& column : session::journalColumns())
        titles.push_back(session::columnTitle(column.key));
    return titles;
}

std::vector<std::string> setupTitles() {
    std::vector<std::string> titles;
    for (const detector::Setup setup : detector::kSetupList)
        titles.emplace_back(detector::setupTitle(setup));
    return titles;
}

Field field(FieldName name) {
    // K starts at 1.0 and H at 25.0; both take values from 0 up to the model's maximum.
    if (name == FieldName::Gain)
        return {{0.0, detector::kMaxGain, true, true}, kFieldTypingLimit, 1.0};
    return {{0.0, detector::kMaxThreshold, true, true}, kFieldTypingLimit, 25.0};
}

detector::analysis::BenchTask taskBench(const std::string& link, int variantNumber) {
    using namespace detector::analysis;
    const std::optional<Variant> variant = findVariant(variantNumber);
    if (!variant)
        throw std::invalid_argument(noSuchVariantMessage(variantNumber));
    const std::optional<TaskSettings> task = taskSettings(link, *variant);
    if (!task)
        throw std::invalid_argument(noSuchTaskMessage(link));
    // A bench task is returned unchanged; a curve task becomes the bench for its first point.
    if (const auto* bench = std::get_if<BenchTask>(&*task))
        return *bench;
    const CurveTask& curve = std::get<CurveTask>(*task);
    switch (curve.curve) {
    case CurveTask::Curve::FalseAlarmOverThreshold:
        return {detector::Setup::FalseAlarm, curve.gain, curve.thresholds.from};
    case CurveTask::Curve::Roc:
        return {detector::Setup::Detection, curve.gain, curve.thresholds.from};
    case CurveTask::Curve::DetectionAtFalseAlarm:
        // Detections at a false-alarm probability take H as the Neyman–Pearson threshold for that
        // probability at the curve's K.
        break;
    }
    return {detector::Setup::Detection, curve.gain,
            neymanPearsonThreshold(curve.gain, curve.falseAlarm)};
}

std::uint32_t seedOf(const std::string& text, std::uint32_t clockSeed) {
    // Empty text takes the clock's seed; any other text must parse as a seed, or seedValue throws.
    return text.empty() ? clockSeed : arguments::seedValue("seed", text);
}

} // namespace web
