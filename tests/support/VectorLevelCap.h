#pragma once
// Lowers the vector level for the whole process, so that a test, a benchmark or a fuzz target runs the
// narrower paths on a processor that has wider ones and compares them. The program itself never does.

#include "core/base/CpuFeatures.h"

namespace qv {

// Lowers (or raises back, never past the processor's) the level; gives the cap before. Not for use while
// other threads search: they would change paths midway.
inline VectorLevel capVectorLevel(VectorLevel cap) {
  return detail::vectorLevelCap.exchange(cap, std::memory_order_relaxed);
}

}  // namespace qv
