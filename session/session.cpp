/*
 * Copies out the bench measurements of the shown rows, skipping series rows, and appends rows
 * numbered on from the last entry.
 */
#include "session.h"

namespace session {

std::vector<detector::Measurement> shownMeasurements(const Session& session) {
    std::vector<detector::Measurement> measurements;
    for (const Entry& entry : shownEntries(session))
        if (const auto* measurement = std::get_if<detector::Measurement>(&entry.made))
            measurements.push_back(*measurement);
    return measurements;
}

void appendEntry(Session& session, std::string time,
                 std::variant<detector::Measurement, Series> made) {
    // After a last row numbered 5 the next is 6, whatever entries.size() is.
    const int number = session.entries.empty() ? 1 : session.entries.back().number + 1;
    session.entries.push_back({number, std::move(time), std::move(made)});
}

} // namespace session
