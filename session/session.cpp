#include "session.h"

namespace session {

std::vector<detector::Measurement> shownMeasurements(const Session& session) {
    std::vector<detector::Measurement> measurements;
    for (const Entry& entry : shownEntries(session))
        if (const auto* measurement = std::get_if<detector::Measurement>(&entry.made))
            measurements.push_back(*measurement);
    return measurements;
}

} // namespace session
