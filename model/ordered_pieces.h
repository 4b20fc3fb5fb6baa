// Work split into numbered pieces that run side by side on threads of their own, their results
// handed on in the order of the pieces, as one thread doing them in turn would hand them on.
//
// Each piece of a measurement's work starts at a generator position known in advance, so the
// pieces need nothing from each other and give the same bits on any number of threads.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace detector {

// The most threads a call may ask for.
constexpr unsigned kMaxThreads = 256;

// Whether this build can start threads. A WebAssembly build without shared memory cannot: it
// runs every piece on the calling thread, which gives the same results as any number of threads.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

// As many threads as the processor runs at once (one when it cannot tell), at most kMaxThreads.
unsigned hardwareThreads();

namespace pieces_detail {

// The pieces between the threads that run them and the thread that takes their results: which
// piece runs next, the results done but not yet taken, and the end of the work. At most
// `ahead` pieces run or wait beyond the one to be taken next, so memory stays bounded however
// many pieces there are.
template <class Result> class OrderedSlots {
public:
    OrderedSlots(std::size_t count, std::size_t ahead) : m_count(count), m_slots(ahead) {}

    // The next piece to run, or nothing once the work has ended or every piece has been given.
    std::optional<std::size_t> claim() {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] {
            return m_stopped || m_next >= m_count || m_next < m_taken + m_slots.size();
        });
        if (m_stopped || m_next >= m_count)
            return std::nullopt;
        return m_next++;
    }

    void put(std::size_t piece, Result&& result) {
        std::lock_guard lock(m_mutex);
        m_slots[piece % m_slots.size()] = std::move(result);
        if (piece == m_taken)
            m_ready.notify_one();
    }

    // The result of the next piece in order, waiting for it; rethrows what a piece threw.
    Result takeNext() {
        std::unique_lock lock(m_mutex);
        auto& slot = m_slots[m_taken % m_slots.size()];
        m_ready.wait(lock, [&] { return m_error || slot.has_value(); });
        if (m_error)
            std::rethrow_exception(m_error);
        Result result = std::move(*slot);
        slot.reset();
        ++m_taken;
        m_room.notify_all();
        return result;
    }

    void fail(std::exception_ptr error) {
        std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = std::move(error);
        m_stopped = true;
        m_ready.notify_all();
        m_room.notify_all();
    }

    // No piece starts after this; those running finish and are dropped.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_room.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    const std::size_t m_count;
    std::vector<std::optional<Result>> m_slots;
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    bool m_stopped = false;
    std::exception_ptr m_error;
};

// Stops the work when the taking ends, before the threads declared ahead of it are joined.
template <class Result> struct StopOnExit {
    OrderedSlots<Result>& board;
    ~StopOnExit() { board.stop(); }
};

// Joins the threads when the taking ends, however it ends.
struct JoinOnExit {
    std::vector<std::thread>& pool;
    ~JoinOnExit() {
        for (std::thread& thread : pool)
            thread.join();
    }
};

// One thread's worth of pieces, run in turn on the calling thread.
template <class MakeWorker, class Take>
bool mapInTurn(std::size_t count, MakeWorker& makeWorker, Take& take) {
    auto worker = makeWorker();
    for (std::size_t piece = 0; piece < count; ++piece)
        if (!take(piece, worker(piece)))
            return false;
    return true;
}

} // namespace pieces_detail

// Runs pieces 0 … count − 1 on up to `threads` threads of its own (one: on the calling thread)
// and hands each result to take(piece, result) on the calling thread in the order of the
// pieces, each as soon as it and all before it are done. makeWorker() is called once on each
// thread and gives the callable that runs a piece there (worker(piece) → result), so a thread
// can keep a model of its own.
//
// take returning false stops the work: no piece starts after that, the running ones finish and
// are dropped. Every thread has been joined when this returns or throws; an exception from a
// piece, from makeWorker or from take stops the work and is thrown here. True when every
// result was taken.
template <class MakeWorker, class Take>
bool orderedParallelMap(std::size_t count, unsigned threads, MakeWorker makeWorker, Take take) {
    using Worker = std::invoke_result_t<MakeWorker&>;
    using Result = std::invoke_result_t<Worker&, std::size_t>;
    const std::size_t used = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    if (used == 1 || !kThreadsAvailable)
        return pieces_detail::mapInTurn(count, makeWorker, take);
    // Four pieces a thread ahead of the one awaited keep every thread busy while one piece runs
    // long, without holding many results.
    pieces_detail::OrderedSlots<Result> board(count, 4 * used);
    std::vector<std::thread> pool;
    pieces_detail::JoinOnExit joinOnExit{pool};
    pieces_detail::StopOnExit<Result> stopOnExit{board};
    for (std::size_t t = 0; t < used; ++t)
        pool.emplace_back([&board, &makeWorker] {
            try {
                Worker worker = makeWorker();
                while (const std::optional<std::size_t> piece = board.claim())
                    board.put(*piece, worker(*piece));
            } catch (...) {
                board.fail(std::current_exception());
            }
        });
    for (std::size_t piece = 0; piece < count; ++piece)
        if (!take(piece, board.takeNext()))
            return false;
    return true;
}

} // namespace detector
