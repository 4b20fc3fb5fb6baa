// What a row of the session is, beyond what it holds: the theory of the bench beside a reading,
// whether they agree, and the task of the student's variant the row belongs to. The journal's
// cells, the report and the check all judge rows by these.
#pragma once

#include "analysis/series.h"
#include "analysis/theory.h"
#include "session.h"

#include <optional>

namespace session {

// The theory beside a bench measurement: for a count, its estimate with the exact 95 % interval
// and the probability; for the variance, the range that holds 95 % of readings. They agree when
// the probability lies in the interval, or the reading as the display shows it in the range.
struct BenchTheory {
    std::optional<detector::analysis::CountRow> count; // none for a count that is no count
    std::optional<detector::analysis::Interval> range;
    bool agrees = false;
};
BenchTheory benchTheory(const detector::Measurement& measurement);

// The task (1 to 4) of the session's variant that the row belongs to; none without a variant
// or for a row of none of its tasks. A bench row's task is the variant's rule for its setup, K
// and H; a run of the analysis window belongs to task 2 when it draws the false alarms over H
// at task 2's K, to task 3 when it draws the detections over q at task 3's false-alarm
// probability, and to task 4 when it draws a characteristic at one of task 4's K.
std::optional<int> entryTask(const Session& session, const Entry& entry);

} // namespace session
