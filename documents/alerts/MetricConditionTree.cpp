#include "documents/alerts/MetricConditionTree.h"

namespace qv {

std::uint8_t evaluateMetricConditionTree(const PredicateNode& node, std::span<const std::uint8_t> outcomes,
                                         std::size_t& cursor) {
  switch (node.kind) {
    case PredicateKind::metric:
      if (cursor >= outcomes.size()) return kMetricUnknown;
      return outcomes[cursor++];
    case PredicateKind::all: {
      bool anyFalse = false;
      bool anyUnknown = false;
      for (const PredicateNode& child : node.children) {
        const std::uint8_t outcome = evaluateMetricConditionTree(child, outcomes, cursor);
        anyFalse = anyFalse || outcome == kMetricFalse;
        anyUnknown = anyUnknown || outcome == kMetricUnknown;
      }
      return anyFalse ? kMetricFalse : anyUnknown ? kMetricUnknown : kMetricTrue;
    }
    case PredicateKind::any: {
      bool anyTrue = false;
      bool anyUnknown = false;
      for (const PredicateNode& child : node.children) {
        const std::uint8_t outcome = evaluateMetricConditionTree(child, outcomes, cursor);
        anyTrue = anyTrue || outcome == kMetricTrue;
        anyUnknown = anyUnknown || outcome == kMetricUnknown;
      }
      return anyTrue ? kMetricTrue : anyUnknown ? kMetricUnknown : kMetricFalse;
    }
    default:
      return kMetricUnknown;
  }
}

}  // namespace qv
