/*
 * Counts usable threads; a zero from hardware_concurrency (unknown) becomes one.
 */
#include "ordered_pieces.h"

namespace detector {

unsigned hardwareThreads() {
    if (!kThreadsAvailable)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

} // namespace detector
