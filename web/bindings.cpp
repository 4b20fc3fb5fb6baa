// The page's module: the browser's bench and the entry fields' rules, exported to JavaScript by
// Embind. Every call gives plain JavaScript values (strings, numbers, arrays, objects) and
// reports a failure as a message, never as an exception, so the page needs no cleanup code.
#include "web_bench.h"

#include "arguments/command_arguments.h"
#include "entry/edit_float_rules.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using emscripten::val;

// The page writes numbers in Russian, with a decimal comma.
constexpr char16_t kSeparator = u',';

val arrayOf(const std::vector<std::string>& texts) {
    val array = val::array();
    for (const std::string& text : texts)
        array.call<void>("push", text);
    return array;
}

web::Field fieldNamed(int index) {
    return web::field(index == 0 ? web::FieldName::Gain : web::FieldName::Threshold);
}

// A field's limits, typing limit and first value with its text.
val fieldInfo(int index) {
    const web::Field field = fieldNamed(index);
    val info = val::object();
    info.set("min", field.settings.min);
    info.set("max", field.settings.max);
    info.set("typingLimit", field.typingLimit);
    info.set("value", field.initial);
    info.set("text", editfloat::textOf(field.initial, field.settings, kSeparator));
    return info;
}

val commitObject(const editfloat::Commit& commit) {
    val result = val::object();
    result.set("value", commit.value);
    result.set("modified", commit.modified);
    result.set("normalised", commit.normalised);
    result.set("shown", commit.shown);
    std::vector<std::string> messages;
    for (const editfloat::Correction correction : commit.corrections)
        messages.emplace_back(editfloat::messageOf(correction));
    result.set("messages", arrayOf(messages));
    return result;
}

// A commit of the field's text: the value, the text that shows it and the messages to show, in
// order.
val commitField(int index, const std::u16string& text, double previous) {
    val result = commitObject(
        editfloat::commit(text, previous, fieldNamed(index).settings, kSeparator));
    // Whether the text read as a number: a value corrected from no number is not one to measure.
    result.set("wasNumber", editfloat::numberOf(text, kSeparator).has_value());
    return result;
}

// A value set from outside the field, a task's K or H, as a commit.
val setFieldValue(int index, double value, double previous) {
    return commitObject(
        editfloat::setValue(value, previous, fieldNamed(index).settings, kSeparator));
}

// The bench that a task link of the manual sets up for the variant: its setup's item, K and H
// (null: H stays), or the message for a link or variant that is none.
val taskBench(const std::string& link, int variant) {
    val result = val::object();
    try {
        const detector::analysis::BenchTask task = web::taskBench(link, variant);
        result.set("setup", detector::setupIndex(task.setup));
        result.set("gain", task.gain);
        result.set("threshold", task.threshold ? val(*task.threshold) : val::null());
    } catch (const std::invalid_argument& error) {
        result.set("error", std::string(error.what()));
    }
    return result;
}

val variantQuestion() {
    return val(std::string(detector::analysis::kVariantQuestion));
}

bool admitsKey(int index, int key, const std::u16string& text, int selectionStartOrCaret,
               bool hasSelection) {
    const editfloat::Typing typing{text, std::size_t(selectionStartOrCaret), hasSelection,
                                   fieldNamed(index).settings.min, false, kSeparator};
    return editfloat::admitsKey(char16_t(key), typing);
}

// The seed of the page's address, or the message for one that is no seed.
val seedOf(const std::string& text, double clockSeed) {
    val result = val::object();
    try {
        result.set("seed", web::seedOf(text, std::uint32_t(clockSeed)));
    } catch (const arguments::UsageError& error) {
        result.set("error", error.message);
    }
    return result;
}

val columnTitles() {
    return arrayOf(web::columnTitles());
}

val setupTitles() {
    return arrayOf(web::setupTitles());
}

// The session as the page keeps it between calls.
class PageBench {
public:
    explicit PageBench(double seed) : m_bench(std::uint32_t(seed)) {}

    double seed() const { return m_bench.seed(); }
    std::string setWho(const std::string& student, const std::string& group,
                       const std::string& variant) {
        return m_bench.setWho(student, group, variant);
    }
    val measure(int setupIndex, double gain, double threshold, const std::string& time) {
        const web::Displays shown = m_bench.measure(setupIndex, gain, threshold, time);
        val displays = val::object();
        displays.set("recorder", shown.recorder);
        displays.set("trials", shown.trials);
        displays.set("counter", shown.counter);
        // The reading itself, every bit of it, for the page's tests to hold against the tool's.
        displays.set("reading", m_bench.lastReading());
        return displays;
    }
    std::string reopen(const std::string& bytes) { return m_bench.reopen(bytes); }
    val lastRow() const { return arrayOf(m_bench.rowCells(m_bench.rowCount() - 1)); }
    val rows() const {
        val rows = val::array();
        for (int row = 0; row < m_bench.rowCount(); ++row)
            rows.call<void>("push", arrayOf(m_bench.rowCells(row)));
        return rows;
    }
    // The file's bytes as they are, its byte-order mark too, which a JavaScript string from
    // Embind would lose.
    val journalCsv() const {
        const std::string csv = m_bench.journalCsv();
        const val view(emscripten::typed_memory_view(csv.size(),
                                                     reinterpret_cast<const unsigned char*>(csv.data())));
        return val::global("Uint8Array").new_(view);
    }
    std::string journalFileName() const { return m_bench.journalFileName(); }
    val who() const {
        const session::Session& record = m_bench.record();
        val who = val::object();
        who.set("student", record.student);
        who.set("group", record.group);
        who.set("variant", record.variant ? std::to_string(*record.variant) : std::string());
        return who;
    }

private:
    web::Bench m_bench;
};

} // namespace

EMSCRIPTEN_BINDINGS(detector_core) {
    emscripten::function("fieldInfo", &fieldInfo);
    emscripten::function("commitField", &commitField);
    emscripten::function("setFieldValue", &setFieldValue);
    emscripten::function("taskBench", &taskBench);
    emscripten::function("variantQuestion", &variantQuestion);
    emscripten::function("admitsKey", &admitsKey);
    emscripten::function("seedOf", &seedOf);
    emscripten::function("columnTitles", &columnTitles);
    emscripten::function("setupTitles", &setupTitles);
    emscripten::class_<PageBench>("Bench")
        .constructor<double>()
        .function("seed", &PageBench::seed)
        .function("setWho", &PageBench::setWho)
        .function("measure", &PageBench::measure)
        .function("reopen", &PageBench::reopen)
        .function("rows", &PageBench::rows)
        .function("lastRow", &PageBench::lastRow)
        .function("journalCsv", &PageBench::journalCsv)
        .function("journalFileName", &PageBench::journalFileName)
        .function("who", &PageBench::who);
}
