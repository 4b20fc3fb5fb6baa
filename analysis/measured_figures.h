// The figures of the student's own measurements: the bench rows of a session turned into points
// with their 95 % intervals beside the theory, the variance reading over K, the false-alarm
// probability over H for each K, the detection probability over K for each H, and the detection
// probability over q = 10/K at the Neyman–Pearson threshold of one false-alarm probability.
#pragma once

#include "model/setup.h"

#include <optional>
#include <span>
#include <vector>

namespace detector::analysis {

// A measured value at x with the range a correct bench puts it in 95 times of 100: for a count,
// the exact interval of the probability; for a variance reading, the theory's range of readings.
struct MeasuredPoint {
    double x = 0.0;
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
    // Over q: the row's K and H, which q = 10/K alone does not give.
    double gain = 0.0;
    double threshold = 0.0;
};

// The theory at x: the expected value and, for the variance, the 95 % range of a reading.
struct TheoryPoint {
    double x = 0.0;
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
};

// The points measured with one setting held (K for Pлт(H), H for Pпо(K)), in the order of x, and
// the theory over the figure's range of x.
struct MeasuredSet {
    double held = 0.0;
    std::vector<MeasuredPoint> points;
    std::vector<TheoryPoint> theory;
};

struct MeasuredFigures {
    // The variance readings over K, a single set; its theory has the 95 % band.
    MeasuredSet variance;
    // Pлт over H, a set for each K in the order of K.
    std::vector<MeasuredSet> falseAlarm;
    // Pпо over K, a set for each H in the order of H.
    std::vector<MeasuredSet> detection;
    // Pпо over q = 10/K of the rows at the Neyman–Pearson threshold of one Pлт: a set held at that
    // Pлт, or none; its theory is that of the exact threshold at each q.
    std::vector<MeasuredSet> detectionAtFalseAlarm;
};

// The points of the theory curves.
inline constexpr int kMeasuredTheoryPoints = 200;

// Every measurement becomes a point of its figure; a counting row that cannot be a probability
// (no trials) is left out. The theory of a figure spans the x of all its sets, widened around a
// single x so that the curve shows its course there; over K it starts above 0 so that a
// logarithmic axis can show it.
// With a false-alarm probability held, the detections at K > 0 whose H is its Neyman–Pearson
// threshold as the student types it (within the step H is typed to) are also the points over q.
MeasuredFigures measuredFigures(std::span<const Measurement> measurements,
                                std::optional<double> heldFalseAlarm = std::nullopt);

} // namespace detector::analysis
