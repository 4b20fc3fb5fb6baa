/*
 * Maps measurement paths to and from their names through one table, and tells which levels this
 * processor runs by asking the compiler's CPU feature checks. Every choice falls back to the
 * portable level, which any build runs.
 */
#include "measure_path.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace detector {

namespace {

constexpr std::array kPathNames = {
    std::pair{MeasurePath::Reference, std::string_view("reference")},
    std::pair{MeasurePath::Portable, std::string_view("portable")},
    std::pair{MeasurePath::Avx2, std::string_view("avx2")},
    std::pair{MeasurePath::Avx512, std::string_view("avx512")},
};

} // namespace

std::string_view measurePathName(MeasurePath path) {
    // A value outside the table gives an empty name.
    for (const auto& [p, name] : kPathNames)
        if (p == path)
            return name;
    return {};
}

std::optional<MeasurePath> measurePathFromName(std::string_view name) {
    for (const auto& [p, n] : kPathNames)
        if (n == name)
            return p;
    return std::nullopt;
}

bool isMeasurePathSupported(MeasurePath path) {
    switch (path) {
    case MeasurePath::Reference:
    case MeasurePath::Portable:
        return true;
#ifdef DETECTOR_X86_KERNELS
    case MeasurePath::Avx2:
        // The AVX2 level also needs FMA, so a processor with AVX2 alone is not offered it.
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    case MeasurePath::Avx512:
        return isMeasurePathSupported(MeasurePath::Avx2) && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512bw");
#else
    // The x86 levels are not built for other processors.
    case MeasurePath::Avx2:
    case MeasurePath::Avx512:
        return false;
#endif
    }
    return false;
}

MeasurePath bestMeasurePath() {
    // Tried fastest first, so the first supported level wins; portable when neither is.
    for (const auto path : {MeasurePath::Avx512, MeasurePath::Avx2})
        if (isMeasurePathSupported(path))
            return path;
    return MeasurePath::Portable;
}

MeasurePath measurePathFromEnvironment() {
    const char* name = std::getenv("DETECTOR_MODEL_PATH");
    const auto path = name ? measurePathFromName(name) : std::nullopt;
    // A known name for a level this processor lacks falls back too.
    return path && isMeasurePathSupported(*path) ? *path : bestMeasurePath();
}

} // namespace detector
