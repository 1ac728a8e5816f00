#pragma once
// Three-valued evaluation of an alert's tree over the outcomes of its metric conditions, for the metric
// alert evaluation: each metric condition's outcome was computed before, in the order a depth-first walk
// meets them.

#include <cstdint>
#include <span>

#include "search/definition/PredicateNode.h"

namespace qv {

inline constexpr std::uint8_t kMetricFalse = 0;
inline constexpr std::uint8_t kMetricTrue = 1;
inline constexpr std::uint8_t kMetricUnknown = 2;

// Gives 0 false, 1 true or 2 unknown; moves `cursor` past the outcomes the tree used. Groups evaluate
// every child so that the cursor passes every metric condition below them.
std::uint8_t evaluateMetricConditionTree(const PredicateNode& node, std::span<const std::uint8_t> outcomes,
                                         std::size_t& cursor);

}  // namespace qv
