/*
 * Builds condition nodes of each supported kind and answers two questions about them. The
 * factories set the kind and the fields that belong to it and leave the rest at their defaults,
 * which matters because nodes are compared field by field.
 */
#include "search/definition/PredicateNode.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

PredicateNode groupOf(PredicateKind kind, std::vector<PredicateNode> children) {
  PredicateNode node;
  node.kind = kind;
  node.children = std::move(children);
  return node;
}

PredicateNode textLike(PredicateKind kind, std::u16string text, bool matchCase, TextScope scope) {
  PredicateNode node;
  node.kind = kind;
  node.text = std::move(text);
  node.matchCase = matchCase;
  node.scope = scope;
  return node;
}

}  // namespace

bool fieldOpTakesValue(FieldOp op) {
  // A range test, so it depends on the enumeration keeping the value operators together, from
  // Equals to LessOrEqual.
  return op >= FieldOp::Equals && op <= FieldOp::LessOrEqual;
}

PredicateNode PredicateNode::group(std::vector<PredicateNode> children) {
  return groupOf(PredicateKind::all, std::move(children));
}

PredicateNode PredicateNode::anyGroup(std::vector<PredicateNode> children) {
  return groupOf(PredicateKind::any, std::move(children));
}

PredicateNode PredicateNode::textNode(std::u16string text, bool matchCase, TextScope scope) {
  return textLike(PredicateKind::text, std::move(text), matchCase, scope);
}

PredicateNode PredicateNode::regexNode(std::u16string pattern, bool matchCase, TextScope scope) {
  return textLike(PredicateKind::regex, std::move(pattern), matchCase, scope);
}

PredicateNode PredicateNode::fromCondition(FieldCondition condition, bool matchCase) {
  PredicateNode node;
  node.kind = PredicateKind::field;
  node.field = std::move(condition);
  node.matchCase = matchCase;
  return node;
}

// The span stays relative until resolveRelativeTimes turns it into `from`.
PredicateNode PredicateNode::relativeTimeNode(std::int64_t last) {
  PredicateNode node;
  node.kind = PredicateKind::time;
  node.last = last;
  return node;
}

// Either end may be absent, which leaves the range open on that side.
PredicateNode PredicateNode::timeRangeNode(std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
  PredicateNode node;
  node.kind = PredicateKind::time;
  node.from = from;
  node.to = to;
  return node;
}

PredicateNode PredicateNode::numberNode(NumberCondition condition) {
  PredicateNode node;
  node.kind = PredicateKind::number;
  node.number = std::move(condition);
  return node;
}

// Recurses through the children and stops at the first hit. A time condition with only fixed
// bounds does not count, so the answer is false once the times are resolved.
bool PredicateNode::hasRelativeTime() const {
  if (kind == PredicateKind::time && last) return true;
  return std::any_of(children.begin(), children.end(),
                     [](const PredicateNode& child) { return child.hasRelativeTime(); });
}

}  // namespace qv
