// Holds the software double-extended type against the x87 unit's long double through the model's
// steps, on random and on adversarial inputs, and times one measurement of the straightforward
// path with each type. Exits with 1 if any step gives different bits.
//
//     soft_extended_compare [ROUNDS]   (default 5000 rounds, about 1.2 * 10^8 compared steps)
#include "model/detector_model.h"
#include "model/extended_arithmetic.h"
#include "model/noise_source.h"
#include "model/setup.h"
#include "model/soft_extended.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#ifndef DETECTOR_X87_LONG_DOUBLE

int main() {
    std::puts("soft_extended_compare needs a processor whose long double is the x87 format");
    return 2;
}

#else

namespace {

using detector::SoftExtended;
using Hardware = long double;
using Software = SoftExtended;

// Counts the compared steps and the ones whose bits differ, and shows the first few of those.
class Tally {
public:
    void check(bool same, const char* step, double a, double b) {
        ++m_steps;
        if (same)
            return;
        if (++m_differences <= 10)
            std::printf("differs: %s(%a, %a)\n", step, a, b);
    }
    void stored(double hardware, double software, const char* step, double a, double b) {
        check(std::bit_cast<std::uint64_t>(hardware) == std::bit_cast<std::uint64_t>(software),
              step, a, b);
    }
    long long steps() const { return m_steps; }
    long long differences() const { return m_differences; }

private:
    long long m_steps = 0;
    long long m_differences = 0;
};

bool sameBits(Hardware h, Software s) {
    std::array<unsigned char, sizeof(Hardware)> bytes{};
    std::memcpy(bytes.data(), &h, 10);
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, bytes.data(), 8);
    std::memcpy(&signExponent, bytes.data() + 8, 2);
    return significand == s.significand() && signExponent == s.signExponent();
}

// Gains across what the model admits, the awkward ones more often than their share.
double drawGain(std::mt19937_64& random) {
    static constexpr double kAwkward[] = {0.0,
                                          -0.0,
                                          0x1p-1074,
                                          0x1p-1073,
                                          3e-323,
                                          1e-310,
                                          2.2250738585072009e-308,
                                          2.2250738585072014e-308,
                                          6e-18,
                                          2.5e-17,
                                          1.0,
                                          1000.0,
                                          999.9999999999999};
    if (random() % 4 == 0)
        return kAwkward[random() % std::size(kAwkward)];
    return std::exp2(std::uniform_real_distribution<double>(-1074.0, 9.97)(random));
}

// One round of the model's steps at one gain: samples from random remainders, the filter's
// running sums over a window of 100 of them, the squares, the recorder and its mean, and the
// samples against thresholds.
void modelRound(std::mt19937_64& random, Tally& tally) {
    constexpr int kSamples = 200;
    constexpr int kTaps = detector::kSamplesPerTrial;
    const double gain = drawGain(random);
    std::uniform_int_distribution<std::int32_t> remainder(0, 99999);
    std::vector<double> inputs;
    for (int s = 0; s < kSamples; ++s) {
        double sum = 0.0;
        for (int t = 0; t < detector::NoiseSource::kTermsPerSample; ++t) {
            const std::int32_t r = remainder(random);
            const double u = detector::uniformTerm<Hardware>(r);
            tally.stored(u, detector::uniformTerm<Software>(r), "uniformTerm", r, 0);
            const double next = detector::nextTermSum<Hardware>(sum, u);
            tally.stored(next, detector::nextTermSum<Software>(sum, u), "nextTermSum", sum, u);
            sum = next;
        }
        const Hardware hardware = detector::scaledSample<Hardware>(gain, sum);
        const Software software = detector::scaledSample<Software>(gain, sum);
        tally.check(sameBits(hardware, software), "scaledSample", gain, sum);
        for (const bool signalOn : {false, true}) {
            const double input = detector::storedInput(hardware, signalOn);
            tally.stored(input, detector::storedInput(software, signalOn), "storedInput", gain,
                         sum);
            if (signalOn == (s % 2 != 0))
                inputs.push_back(input);
        }
        const double threshold = inputs[random() % inputs.size()];
        tally.check((hardware > Hardware(threshold)) == (software > Software(threshold)), "greater",
                    gain, threshold);
    }
    double recorder = 0.0;
    for (int end = kTaps; end <= kSamples; ++end) {
        double y = 0.0;
        for (int i = end - 1; i >= end - kTaps; --i) {
            const double next = detector::addStored<Hardware>(y, inputs[i]);
            tally.stored(next, detector::addStored<Software>(y, inputs[i]), "addStored", y,
                         inputs[i]);
            y = next;
        }
        const double square = detector::mulStored<Hardware>(y, y);
        tally.stored(square, detector::mulStored<Software>(y, y), "mulStored", y, y);
        const double total = detector::addStored<Hardware>(recorder, square);
        tally.stored(total, detector::addStored<Software>(recorder, square), "addStored", recorder,
                     square);
        recorder = total;
    }
    const double outputs = detector::kVarianceSamples;
    tally.stored(detector::divStored<Hardware>(recorder, outputs),
                 detector::divStored<Software>(recorder, outputs), "divStored", recorder, outputs);
}

// A double in [1, 2) times 2^exponent with a random significand.
double randomDouble(std::mt19937_64& random, int exponent) {
    const double unit = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
    return std::ldexp(unit, exponent);
}

// Operands made to land on or next to the ties of both roundings: sums whose exact value sits at
// or beside half a unit of the 64th bit or of the 53rd, sums that cancel, products of numbers
// with few bits (whose exact products end near bit 64), quotients by the outputs' count and by
// random values, with magnitudes from the subnormal doubles to 2^60.
void adversarialRound(std::mt19937_64& random, Tally& tally) {
    const int exponent = static_cast<int>(random() % 1130) - 1070;
    const double a = randomDouble(random, exponent) * (random() % 2 == 0 ? 1 : -1);
    const int step = static_cast<int>(random() % 40);
    const double nudge = std::ldexp(random() % 2 == 0 ? 1.0 : -1.0, -1 - step);
    const double sign = random() % 2 == 0 ? 1.0 : -1.0;
    const int aExponent = std::ilogb(a);
    const double b[] = {
        sign * std::ldexp(1.0 + nudge, aExponent - 64), // about half a unit of bit 64
        sign * std::ldexp(1.0 + nudge, aExponent - 53), // about half a unit of bit 53
        sign * std::ldexp(1.0, aExponent - 53) + sign * std::ldexp(1.0, aExponent - 64 - step),
        -a * (1.0 - std::ldexp(1.0, -1 - step)), // cancellation
        randomDouble(random, aExponent - static_cast<int>(random() % 70)),
    };
    for (const double x : b)
        tally.stored(detector::addStored<Hardware>(a, x), detector::addStored<Software>(a, x),
                     "addStored", a, x);

    const double fewBitsA = std::ldexp(static_cast<double>((random() >> 31) | 1u), exponent / 2);
    const double fewBitsB = std::ldexp(static_cast<double>((random() >> 31) | 1u), -exponent / 2);
    for (const auto& [x, y] : {std::pair{fewBitsA, fewBitsB}, std::pair{a, a}, std::pair{a, b[4]}})
        tally.stored(detector::mulStored<Hardware>(x, y), detector::mulStored<Software>(x, y),
                     "mulStored", x, y);
    for (const double divisor : {100000.0, b[4], fewBitsB})
        tally.stored(detector::divStored<Hardware>(a, divisor),
                     detector::divStored<Software>(a, divisor), "divStored", a, divisor);
}

// The straightforward variance measurement on the type E, built from the model's steps: the
// generator draws as the model's noise source does, the filter sums its 100 taps newest first.
template <class E> double stepwiseVariance(std::uint32_t seed, double gain) {
    detector::NoiseSource noise;
    noise.RandomSeed(seed);
    std::array<double, detector::kSamplesPerTrial> taps{};
    const auto sample = [&] {
        double sum = 0.0;
        for (int t = 0; t < detector::NoiseSource::kTermsPerSample; ++t)
            sum = detector::nextTermSum<E>(
                sum, detector::uniformTerm<E>(noise.RandomNext() %
                                              detector::NoiseSource::kRemainderModulus));
        return detector::storedInput(detector::scaledSample<E>(gain, sum), false);
    };
    const auto process = [&](double x) {
        std::copy_backward(taps.begin(), taps.end() - 1, taps.end());
        taps[0] = x;
        double y = 0.0;
        for (const double tap : taps)
            y = detector::addStored<E>(y, tap);
        return y;
    };
    for (int i = 0; i < detector::kSamplesPerTrial; ++i)
        process(sample());
    double recorder = 0.0;
    for (int i = 0; i < detector::kVarianceSamples; ++i) {
        const double y = process(sample());
        recorder = detector::addStored<E>(recorder, detector::mulStored<E>(y, y));
    }
    return detector::divStored<E>(recorder, detector::kVarianceSamples);
}

template <class F> double bestSeconds(F&& run, int repetitions) {
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// One variance measurement with each type; both must give the model's own reading.
bool timeOneMeasurement() {
    constexpr std::uint32_t kSeed = 12345;
    detector::DetectorModel model(kSeed, detector::MeasurePath::Reference);
    const double reading = model.MeasureVariance();
    double hardwareReading = 0.0;
    double softwareReading = 0.0;
    const double hardware =
        bestSeconds([&] { hardwareReading = stepwiseVariance<Hardware>(kSeed, 1.0); }, 5);
    const double software =
        bestSeconds([&] { softwareReading = stepwiseVariance<Software>(kSeed, 1.0); }, 3);
    const double own = bestSeconds(
        [&] {
            detector::DetectorModel m(kSeed, detector::MeasurePath::Reference);
            m.MeasureVariance();
        },
        3);
    std::printf("one variance measurement, straightforward path (best of several):\n"
                "  x87 long double   %8.1f ms\n"
                "  software type     %8.1f ms  (%.1f times the x87 time)\n"
                "  this build's model %7.1f ms  (Extended is %s)\n",
                hardware * 1e3, software * 1e3, software / hardware, own * 1e3,
#ifdef DETECTOR_SOFT_EXTENDED
                "the software type"
#else
                "long double"
#endif
    );
    const bool agree =
        std::bit_cast<std::uint64_t>(hardwareReading) == std::bit_cast<std::uint64_t>(reading) &&
        std::bit_cast<std::uint64_t>(softwareReading) == std::bit_cast<std::uint64_t>(reading);
    std::printf("  readings %.17g (x87), %.17g (software), %.17g (model): %s\n", hardwareReading,
                softwareReading, reading, agree ? "the same bits" : "DIFFERENT");
    return agree;
}

} // namespace

int main(int argc, char** argv) {
    const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    std::mt19937_64 random(20261213);
    Tally model;
    Tally adversarial;
    const auto start = std::chrono::steady_clock::now();
    for (long round = 0; round < rounds; ++round) {
        modelRound(random, model);
        for (int i = 0; i < 200; ++i)
            adversarialRound(random, adversarial);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("model steps:       %lld compared, %lld different\n", model.steps(),
                model.differences());
    std::printf("adversarial steps: %lld compared, %lld different\n", adversarial.steps(),
                adversarial.differences());
    std::printf("all:               %lld compared, %lld different (%.1f s)\n",
                model.steps() + adversarial.steps(),
                model.differences() + adversarial.differences(), seconds);
    const bool measurementsAgree = timeOneMeasurement();
    return model.differences() + adversarial.differences() == 0 && measurementsAgree ? 0 : 1;
}

#endif
