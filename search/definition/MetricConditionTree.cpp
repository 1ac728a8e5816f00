/*
 * Evaluates a condition tree with a third value, unknown, by taking precomputed outcomes from a
 * flat list. The recursion shares one cursor, so outcomes must lie in the tree's depth-first
 * order.
 */
#include "search/definition/MetricConditionTree.h"

namespace qv {

std::uint8_t evaluateMetricConditionTree(const PredicateNode& node, std::span<const std::uint8_t> outcomes,
                                         std::size_t& cursor) {
  switch (node.kind) {
    case PredicateKind::metric:
      // A list that is too short gives unknown and leaves the cursor in place.
      if (cursor >= outcomes.size()) return kMetricUnknown;
      return outcomes[cursor++];
    case PredicateKind::all:
    case PredicateKind::any: {
      bool anyFalse = false;
      bool anyTrue = false;
      bool anyUnknown = false;
      for (const PredicateNode& child : node.children) {
        const std::uint8_t outcome = evaluateMetricConditionTree(child, outcomes, cursor);
        anyFalse = anyFalse || outcome == kMetricFalse;
        anyTrue = anyTrue || outcome == kMetricTrue;
        anyUnknown = anyUnknown || outcome == kMetricUnknown;
      }
      // An all group is decided by a false child, an any group by a true one.
      const bool decided = node.kind == PredicateKind::all ? anyFalse : anyTrue;
      const std::uint8_t decidedAs = node.kind == PredicateKind::all ? kMetricFalse : kMetricTrue;
      const std::uint8_t otherwise = node.kind == PredicateKind::all ? kMetricTrue : kMetricFalse;
      // An unknown child matters only while the group is undecided. An empty all group is true, an
      // empty any group false.
      return decided ? decidedAs : anyUnknown ? kMetricUnknown : otherwise;
    }
    default:
      return kMetricUnknown;
  }
}

}  // namespace qv
