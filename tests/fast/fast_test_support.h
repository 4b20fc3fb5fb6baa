// Shared helpers of the fast-measurement tests: the kernel levels and bit-exact comparison.
#pragma once

#include "model/double_bits.h"
#include "model/fast_kernels.h"
#include "model/fast_measure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fast_test {

#ifdef DETECTOR_LONG_TESTS
inline constexpr int kStressScale = 50;
#else
inline constexpr int kStressScale = 1;
#endif

inline constexpr detector::MeasurePath kKernelLevels[] = {
    detector::MeasurePath::Portable, detector::MeasurePath::Avx2, detector::MeasurePath::Avx512};

inline const detector::fast::FastKernels& kernelsOf(detector::MeasurePath path) {
#ifdef DETECTOR_X86_KERNELS
    switch (path) {
    case detector::MeasurePath::Avx2:
        return detector::fast::avx2Kernels();
    case detector::MeasurePath::Avx512:
        return detector::fast::avx512Kernels();
    default:
        return detector::fast::portableKernels();
    }
#else
    (void)path; // the only level built here
    return detector::fast::portableKernels();
#endif
}

inline std::string levelName(const testing::TestParamInfo<detector::MeasurePath>& info) {
    return std::string(detector::measurePathName(info.param));
}

inline std::uint64_t bits(double x) {
    return detector::bitsOfDouble(x);
}

// Runs the tests of one kernel level, skipped where the processor lacks it.
class KernelLevel : public testing::TestWithParam<detector::MeasurePath> {
protected:
    void SetUp() override {
        if (!detector::isMeasurePathSupported(GetParam()))
            GTEST_SKIP() << "this processor lacks " << detector::measurePathName(GetParam());
    }
    const detector::fast::FastKernels& kernels() const { return kernelsOf(GetParam()); }
};

// The kernel levels this processor runs, and with the reference path first when asked for.
inline std::vector<detector::MeasurePath> supportedLevels(bool withReference = false) {
    std::vector<detector::MeasurePath> levels;
    if (withReference)
        levels.push_back(detector::MeasurePath::Reference);
    for (const detector::MeasurePath level : kKernelLevels)
        if (detector::isMeasurePathSupported(level))
            levels.push_back(level);
    return levels;
}

} // namespace fast_test
