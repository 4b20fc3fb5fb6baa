// The bench as the browser's page runs it: a session with its generator, measured and journaled
// by the same core as the window, reopened from a saved journal, and the entry fields' rules. The
// page only shows what this gives and forwards what the student does; every number, title and
// rule comes from here.
#pragma once

#include "analysis/task_links.h"
#include "entry/edit_float_rules.h"
#include "model/detector_model.h"
#include "session/session.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace web {

// What the three displays show after a measurement.
struct Displays {
    std::string recorder;
    std::string trials;
    std::string counter;
};

// A lab session on the bench: its seed, who made it, its journal and where its generator stands.
class Bench {
public:
    explicit Bench(std::uint32_t seed);

    std::uint32_t seed() const { return m_session.seed; }
    std::uint64_t position() const { return m_position; }
    const session::Session& record() const { return m_session; }
    // The recorder's reading of the last measurement, as the model gave it.
    double lastReading() const;

    // Sets who made the session and the variant ("" for none), as the journal's fields take them;
    // on a value they cannot take, changes nothing and gives the reason in Russian.
    std::string setWho(const std::string& student, const std::string& group,
                       const std::string& variant);

    // Measures the setup of the list's item with K and H, journals it at the time given
    // ("HH:mm:ss") and gives the displays.
    Displays measure(int setupIndex, double gain, double threshold, const std::string& time);

    // Goes on with the session of a saved journal, as the window's «Открыть журнал» does; on a
    // journal that cannot be reopened, changes nothing and gives the reason in Russian.
    std::string reopen(const std::string& bytes);

    // The journal's rows shown, each as its cells' texts in the columns' order.
    int rowCount() const;
    const std::vector<std::string>& rowCells(int row) const;
    // The journal's CSV file, as the window saves it, and the name the window proposes for it.
    std::string journalCsv() const;
    std::string journalFileName() const;

private:
    void writeAllCells();

    session::Session m_session;
    // The cells of the rows shown, written once as each row comes: a row's theory and interval
    // take long to compute in WebAssembly, and the file is written again after every row.
    std::vector<std::vector<std::string>> m_cells;
    std::unique_ptr<detector::DetectorModel> m_model;
    std::uint64_t m_position = 0;
};

// The journal's columns' titles, in one line each.
std::vector<std::string> columnTitles();
// The setup list's items.
std::vector<std::string> setupTitles();

// The K and H fields: their rules' settings and how many characters may be typed in each.
struct Field {
    editfloat::Settings settings;
    int typingLimit = 0;
    double initial = 0.0;
};
enum class FieldName { Gain, Threshold };
Field field(FieldName name);

// The bench as a task link of the manual sets it up for a variant: a bench task's setup, K and H
// (none: H stays as it is); a curve's first point (the false alarms over H and the ROC at their
// K and least H, the detections over q at the least K and the Neyman–Pearson threshold of their
// false-alarm probability). Throws std::invalid_argument with the message for a name that is no
// task link's or a number that is no variant's.
detector::analysis::BenchTask taskBench(const std::string& link, int variantNumber);

// The seed a page's address gives ("" for one from the clock); throws arguments::UsageError with
// the message for a value that is no seed.
std::uint32_t seedOf(const std::string& text, std::uint32_t clockSeed);

} // namespace web
