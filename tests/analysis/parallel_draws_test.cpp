#include "analysis/parallel_draws.h"

#include "analysis/series.h"
#include "analysis/trial_draws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace detector::analysis;

// Rows as bytes: equal only when every double is the same to the last bit.
template <class Row> bool sameBits(const std::vector<Row>& a, const std::vector<Row>& b) {
    // memcmp takes no null pointer, which an empty vector may give, even for no bytes.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Row)) == 0);
}

struct DrawCase {
    std::string name;
    SeriesRequest request;
};

SeriesRequest request(SeriesKind kind, std::uint32_t seed, long runs, std::vector<double> gains,
                      std::vector<double> thresholds) {
    SeriesRequest r;
    r.kind = kind;
    r.seed = seed;
    r.runs = runs;
    r.overGains = gains.size() > 1;
    r.gains = std::move(gains);
    r.thresholds = std::move(thresholds);
    return r;
}

// A series gives the same rows, bit for bit, on 1, 2, 3 and 7 threads, with counts of runs that
// the threads do not divide evenly and more threads than runs; the callback hears of every run
// once, in order, on the calling thread.
TEST(ParallelDraws, SeriesRowsAreTheSameOnAnyNumberOfThreads) {
    const DrawCase cases[] = {
        {"false alarms over H, 5 runs",
         request(SeriesKind::FalseAlarm, 0, 5, {1.0}, {0, 10, 20, 25, 30})},
        {"detections over H, 1 run", request(SeriesKind::Detection, 42, 1, {2.5}, {80, 100, 120})},
        {"detections over K, 3 runs",
         request(SeriesKind::Detection, 7, 3, {0.0, 1.0, 4.5, 9.0}, {30})},
        {"false alarms over K, 2 runs",
         request(SeriesKind::FalseAlarm, 4294967295u, 2, {0.5, 1.0, 2.0}, {20})},
        {"roc, 4 runs", request(SeriesKind::Roc, 123, 4, {1.5}, {10, 25, 40})},
    };
    for (const DrawCase& c : cases) {
        const auto one = drawSeries(c.request);
        ASSERT_TRUE(one) << c.name;
        for (const unsigned threads : {2u, 3u, 7u}) {
            SeriesRequest r = c.request;
            r.threads = threads;
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<long> reported;
            const auto many = drawSeries(r, [&](long done) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                reported.push_back(done);
                return true;
            });
            ASSERT_TRUE(many) << c.name;
            EXPECT_TRUE(sameBits(many->counts, one->counts)) << c.name << ", " << threads;
            EXPECT_TRUE(sameBits(many->roc, one->roc)) << c.name << ", " << threads;
            ASSERT_EQ(reported.size(), static_cast<std::size_t>(seriesRunCount(r))) << c.name;
            for (std::size_t i = 0; i < reported.size(); ++i)
                EXPECT_EQ(reported[i], static_cast<long>(i) + 1) << c.name;
        }
    }
}

// The trials themselves, not only the counts made of them: the outputs of a distribution drawn
// side by side are those of one model, noise first, then the signal.
TEST(ParallelDraws, RocOutputsEqualOneModelsBitForBit) {
    detector::DetectorModel model(31);
    model.FGain = 3.0;
    const auto one = rocOutputs(model, 5);
    ASSERT_TRUE(one);
    const auto many = rocOutputsSideBySide({31, detector::bestMeasurePath(), 3.0, 3}, 5);
    ASSERT_TRUE(many);
    EXPECT_TRUE(sameBits(many->noise, one->noise));
    EXPECT_TRUE(sameBits(many->signal, one->signal));
}

// A callback that answers false stops the drawing there: nothing is returned and no run is
// reported after it.
TEST(ParallelDraws, StopsWhereTheCallbackSaysSo) {
    std::vector<long> reported;
    const auto stopAtThree = [&](long done) {
        reported.push_back(done);
        return done < 3;
    };
    const DrawStart start{5, detector::bestMeasurePath(), 1.0, 2};
    EXPECT_FALSE(runOutputsSideBySide(start, 50, false, stopAtThree));
    EXPECT_EQ(reported, (std::vector<long>{1, 2, 3}));
    reported.clear();
    const std::vector<double> gains{1.0, 2.0, 3.0};
    EXPECT_FALSE(gainCountsSideBySide(start, gains, std::vector<double>(gains.size(), 25.0), 20,
                                      true, stopAtThree));
    EXPECT_EQ(reported, (std::vector<long>{1, 2, 3}));
    reported.clear();
    EXPECT_FALSE(rocOutputsSideBySide(start, 20, stopAtThree));
    EXPECT_EQ(reported, (std::vector<long>{1, 2, 3}));
}

} // namespace
