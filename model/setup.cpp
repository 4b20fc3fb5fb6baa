#include "setup.h"

#include "detector_model.h"

namespace detector {

Reading measure(DetectorModel& model, Setup setup) {
    switch (setup) {
    case Setup::Variance:
        return {model.MeasureVariance(), 1, 0};
    case Setup::FalseAlarm:
        return {0.0, model.FTrialCount, model.CountFalseAlarms()};
    case Setup::Detection:
        return {0.0, model.FTrialCount, model.CountDetections()};
    }
    return {};
}

} // namespace detector
