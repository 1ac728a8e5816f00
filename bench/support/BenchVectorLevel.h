#pragma once
// VARNEK_BENCH_VECTOR_LEVEL=sse2 or avx2 runs the narrower vector paths on a processor that has wider
// ones, so that one run sets the paths side by side on the same file and core.

#include <cstdlib>
#include <cstring>

#include "tests/support/VectorLevelCap.h"

namespace qv::bench {

inline const bool kVectorLevelCapped = [] {
  const char* level = std::getenv("VARNEK_BENCH_VECTOR_LEVEL");
  if (level == nullptr) return false;
  if (std::strcmp(level, "sse2") == 0) {
    capVectorLevel(VectorLevel::Sse2);
  } else if (std::strcmp(level, "avx2") == 0) {
    capVectorLevel(VectorLevel::Avx2);
  } else {
    return false;
  }
  return true;
}();

}  // namespace qv::bench
