/*
 * Walks the tree depth first and joins what its metric leaves give, so texts must be in that same
 * order.
 */
#include "alerts/metrics/ConditionTreeText.h"

namespace qv {

std::u16string conditionTreeText(const PredicateNode& node, const std::vector<std::u16string>& texts,
                                 std::size_t& next, bool topLevel) {
  if (node.kind == PredicateKind::metric) return next < texts.size() ? texts[next++] : std::u16string();
  if (!node.isGroup()) return {};
  std::vector<std::u16string> parts;
  for (const PredicateNode& child : node.children) {
    std::u16string part = conditionTreeText(child, texts, next, false);
    // Empty parts are dropped so no joining word is left dangling. A and a group of B or C give "A
    // AND (B OR C)".
    if (!part.empty()) parts.push_back(std::move(part));
  }
  std::u16string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += node.kind == PredicateKind::all ? u" AND " : u" OR ";
    joined += parts[i];
  }
  return !topLevel && parts.size() > 1 ? u"(" + joined + u")" : joined;
}

}  // namespace qv
