#pragma once
// What the processor offers beyond the build's x86-64 baseline, asked once per process: every vector
// path built for AVX2 (with the bit counts it uses) runs only where this says so.

namespace qv {

#if defined(__x86_64__)
inline bool cpuHasAvx2() {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return supported;
}
#endif

}  // namespace qv
