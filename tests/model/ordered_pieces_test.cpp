#include "model/ordered_pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A piece that takes longer the lower its number, so that later pieces end first.
std::size_t slowSquare(std::size_t piece, std::size_t count) {
    std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - piece)));
    return piece * piece;
}

// Every result is taken once, in the order of the pieces, whatever order they end in, on any
// number of threads (more threads than pieces included); each thread makes its worker once.
TEST(OrderedPieces, ResultsComeInTheOrderOfThePieces) {
    for (const unsigned threads : {1u, 2u, 3u, 7u})
        for (const std::size_t count : {0u, 1u, 5u, 40u}) {
            std::atomic<unsigned> workers{0};
            std::vector<std::size_t> taken;
            const bool all = detector::orderedParallelMap(
                count, threads,
                [&] {
                    ++workers;
                    return [count](std::size_t piece) { return slowSquare(piece, count); };
                },
                [&](std::size_t piece, std::size_t square) {
                    EXPECT_EQ(piece, taken.size());
                    taken.push_back(square);
                    return true;
                });
            EXPECT_TRUE(all);
            ASSERT_EQ(taken.size(), count) << threads << " threads";
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(taken[i], i * i) << threads << " threads";
            EXPECT_LE(workers, std::max<std::size_t>(std::min<std::size_t>(threads, count), 1));
        }
}

// A take that answers false stops the work there: few pieces beyond it run, none is taken after
// it, and the call returns with every thread joined.
TEST(OrderedPieces, StopsWhenTheTakerSaysSo) {
    std::atomic<std::size_t> ran{0};
    std::size_t taken = 0;
    const bool all = detector::orderedParallelMap(
        100000, 3,
        [&] {
            return [&](std::size_t piece) {
                ++ran;
                std::this_thread::sleep_for(100us);
                return piece;
            };
        },
        [&](std::size_t piece, std::size_t) { return ++taken, piece < 9; });
    EXPECT_FALSE(all);
    EXPECT_EQ(taken, 10u);
    EXPECT_LE(ran.load(), 10u + 4 * 3 + 3); // the pieces held ahead and those running
}

// What a piece or the taker throws comes out of the call, after every thread has been joined.
TEST(OrderedPieces, AnExceptionStopsTheWorkAndIsThrownToTheCaller) {
    const auto failingPiece = [] {
        return [](std::size_t piece) {
            if (piece == 17)
                throw std::runtime_error("piece");
            return piece;
        };
    };
    EXPECT_THROW(detector::orderedParallelMap(1000, 2, failingPiece,
                                              [](std::size_t, std::size_t) { return true; }),
                 std::runtime_error);
    const auto anyPiece = [] { return [](std::size_t piece) { return piece; }; };
    EXPECT_THROW(detector::orderedParallelMap(1000, 4, anyPiece,
                                              [](std::size_t piece, std::size_t) {
                                                  if (piece == 5)
                                                      throw std::logic_error("take");
                                                  return true;
                                              }),
                 std::logic_error);
}

} // namespace
