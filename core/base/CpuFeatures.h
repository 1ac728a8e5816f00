#pragma once
// What the processor offers beyond the build's x86-64 baseline, asked once per process: every vector
// path built for AVX2 (with the bit counts it uses) or AVX-512 (F and BW: byte compares into 64-bit
// masks) runs only where this says so. Tests, benchmarks and fuzz targets may lower the level for the
// process (tests/support/VectorLevelCap.h) to run the narrower paths on a processor with wider ones.

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace qv {

enum class VectorLevel : std::uint8_t { Sse2, Avx2, Avx512 };

#if defined(__x86_64__)
// The widest level this processor (and the kernel, which must save the wider registers) supports.
inline VectorLevel cpuVectorLevel() {
  static const VectorLevel level = [] {
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt")) return VectorLevel::Sse2;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return VectorLevel::Avx512;
    return VectorLevel::Avx2;
  }();
  return level;
}
#else
inline VectorLevel cpuVectorLevel() {
  return VectorLevel::Sse2;
}
#endif

namespace detail {
inline std::atomic<VectorLevel> vectorLevelCap{VectorLevel::Avx512};
}  // namespace detail

// The level the vector paths use: the processor's, or less where it was lowered.
inline VectorLevel vectorLevel() {
  return std::min(cpuVectorLevel(), detail::vectorLevelCap.load(std::memory_order_relaxed));
}

#if defined(__x86_64__)
inline bool cpuHasAvx2() {
  return vectorLevel() >= VectorLevel::Avx2;
}
#endif

}  // namespace qv
