// A straightforward, independent rendering of the detector model, written plainly from the
// algorithm: the yardstick that the model and any faster code must match bit for bit.
#pragma once

#include "model/extended_arithmetic.h"

#include <cmath>
#include <cstdint>

namespace yardstick {

// The double-extended arithmetic: the x87 unit's long double where there is one, and elsewhere the
// model's software type, which its own tests hold against the unit's answers.
#ifdef DETECTOR_X87_LONG_DOUBLE
using Wide = long double;
#else
using Wide = detector::SoftExtended;
#endif

// The generator as two 32-bit halves, stepped with the two halves of the multiplier.
struct Generator {
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    void seed(std::uint32_t s) {
        low = s * 22695477u + 1u;
        high = 0;
    }
    std::uint32_t next() {
        // (high:low) * (346:20021) + 1 modulo 2^64, by halves.
        const std::uint64_t lowProduct = std::uint64_t(low) * 20021u + 1u;
        const std::uint32_t newHigh = std::uint32_t(lowProduct >> 32) + high * 20021u + low * 346u;
        low = std::uint32_t(lowProduct);
        high = newHigh;
        return high & 0x7FFFFFFFu;
    }
    std::uint64_t state() const { return (std::uint64_t(high) << 32) | low; }
};

struct Model {
    Generator gen;
    double gain = 1.0;
    double threshold = 25.0;
    double recorder = 0.0;
    double taps[100] = {};

    Wide noise() {
        // 10^-5 and sqrt 2 each correctly rounded to 64 bits, as the model's constants are.
        using std::sqrt;
        static const Wide scale = Wide(1.0) / Wide(100000.0);
        static const Wide root2 = sqrt(Wide(2.0));
        double s = 0.0;
        for (int i = 0; i < 24; ++i) {
            const Wide u((double)(Wide(gen.next() % 100000) * scale));
            s = (double)((Wide(s) + u) - Wide(0.5));
        }
        const Wide p = Wide(gain) * Wide(s);
        return p / root2;
    }

    double process(double x) {
        for (int i = 99; i > 0; --i)
            taps[i] = taps[i - 1];
        taps[0] = x;
        double s = 0.0;
        for (double tap : taps)
            s = (double)(Wide(s) + Wide(tap));
        return s;
    }

    void reset() {
        for (double& tap : taps)
            tap = 0.0;
    }

    double variance() {
        reset();
        recorder = 0.0;
        for (int i = 0; i < 100; ++i)
            process((double)noise());
        for (int i = 0; i < 100000; ++i) {
            const double y = process((double)noise());
            const double square = (double)(Wide(y) * Wide(y));
            recorder = (double)(Wide(recorder) + Wide(square));
        }
        return (double)(Wide(recorder) / Wide(100000.0));
    }

    int count(bool signal) {
        int n = 0;
        for (int trial = 0; trial < 1000; ++trial) {
            reset();
            double y = 0.0;
            for (int i = 0; i < 100; ++i) {
                const Wide x = signal ? noise() + Wide(1.0) : noise();
                y = process((double)x);
            }
            if (y > threshold)
                ++n;
        }
        return n;
    }
};

} // namespace yardstick
