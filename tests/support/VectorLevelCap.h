#pragma once
// Lowers the vector level for the whole process, so that a test, a benchmark or a fuzz target runs the
// narrower paths on a processor that has wider ones and compares them. The program itself never does.

#include <vector>

#include "core/base/CpuFeatures.h"

namespace qv {

// Lowers (or raises back, never past the processor's) the level; gives the cap before. Not for use while
// other threads search: they would change paths midway.
inline VectorLevel capVectorLevel(VectorLevel cap) {
  return detail::vectorLevelCap.exchange(cap, std::memory_order_relaxed);
}

// The process's level lowered for one scope.
class LevelCap {
 public:
  explicit LevelCap(VectorLevel level) : before_(capVectorLevel(level)) {}
  ~LevelCap() { capVectorLevel(before_); }
  LevelCap(const LevelCap&) = delete;
  LevelCap& operator=(const LevelCap&) = delete;

 private:
  VectorLevel before_;
};

// Every level this processor can run, the narrowest first.
inline std::vector<VectorLevel> levelsOfThisProcessor() {
  std::vector<VectorLevel> levels;
  for (const VectorLevel level : {VectorLevel::Sse2, VectorLevel::Avx2, VectorLevel::Avx512}) {
    if (level <= cpuVectorLevel()) levels.push_back(level);
  }
  return levels;
}

}  // namespace qv
