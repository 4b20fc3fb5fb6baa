// The measurement kernels that every processor runs: two lanes in the compiler's generic vectors,
// which become SSE2 on x86-64, NEON on aarch64 and SIMD128 (or scalar code) in WebAssembly.
#include "fast_kernels.h"

#include <cstddef>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace detector::fast {
namespace portable_level {
namespace {

constexpr const char* kKernelName = "portable";
constexpr int kLanes = 2;
// Every aarch64 processor fuses in hardware; baseline x86-64 and WebAssembly do not.
#ifdef __aarch64__
constexpr bool kHasFusedMultiplyAdd = true;
#else
constexpr bool kHasFusedMultiplyAdd = false;
#endif
// Vectors in flight together: enough independent chains to keep the units busy.
constexpr int kBatch = 5;
constexpr int kFilterBatch = 5;
typedef double Vd __attribute__((vector_size(16)));
typedef std::uint64_t Vu __attribute__((vector_size(16)));
typedef std::int64_t Vi __attribute__((vector_size(16)));

// The products of the low 32 bits of each lane. The generic form is right everywhere, but on
// x86-64 the compiler does not see that it is one SSE2 instruction.
inline Vu multiplyLow32(Vu a, Vu b) {
#ifdef __SSE2__
    return (Vu)_mm_mul_epu32((__m128i)a, (__m128i)b);
#else
    constexpr Vu low32 = {0xFFFFFFFFu, 0xFFFFFFFFu};
    return (a & low32) * (b & low32);
#endif
}
// One instruction per lane on aarch64; elsewhere a library call per lane, so there the steps use
// the split product instead.
[[maybe_unused]] inline Vd fusedMultiplyAdd(Vd a, Vd b, Vd c) {
    return Vd{__builtin_fma(a[0], b[0], c[0]), __builtin_fma(a[1], b[1], c[1])};
}

#include "exact_steps.inc"

#include "fast_kernels.inc"

} // namespace
} // namespace portable_level

const FastKernels& portableKernels() {
    return portable_level::kKernels;
}

} // namespace detector::fast
