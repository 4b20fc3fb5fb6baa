// Which code runs a model's measurements: the straightforward procedures or a kernel level.
#pragma once

#include <optional>
#include <string_view>

namespace detector {

enum class MeasurePath { Reference, Portable, Avx2, Avx512 };

std::string_view measurePathName(MeasurePath path);
std::optional<MeasurePath> measurePathFromName(std::string_view name);
bool isMeasurePathSupported(MeasurePath path);
// The fastest level this processor runs.
MeasurePath bestMeasurePath();

// The level named by the environment variable DETECTOR_MODEL_PATH (reference, portable, avx2 or
// avx512), or the best one when it is unset, unknown or a level this processor lacks. For the
// programs to hand to their models: the model itself never reads the environment.
MeasurePath measurePathFromEnvironment();

} // namespace detector
