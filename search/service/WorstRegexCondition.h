#pragma once
// Which condition a too-expensive search names: the one whose regular expression gave up most often.

#include <cstdint>
#include <vector>

#include "search/predicates/CompiledPredicate.h"

namespace qv {

// The condition's number from 1 (the first of equals), or 0 when no condition counted a failure.
inline std::uint64_t worstRegexCondition(const CompiledPredicate* predicate) {
  std::uint64_t worstCondition = 0;
  std::uint64_t worstCount = 0;
  if (predicate == nullptr || !predicate->failures) return 0;
  const std::vector<std::uint64_t>& failures = *predicate->failures;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    if (failures[i] > worstCount) {
      worstCount = failures[i];
      worstCondition = i + 1;
    }
  }
  return worstCondition;
}

}  // namespace qv
