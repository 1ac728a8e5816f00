#include "documents/alerts/PredicateNode.h"

#include <algorithm>

namespace qv {

namespace {

PredicateNode textLike(PredicateKind kind, std::u16string text, bool matchCase, TextScope scope) {
  PredicateNode node;
  node.kind = kind;
  node.text = std::move(text);
  node.matchCase = matchCase;
  node.scope = scope;
  return node;
}

void resolveInPlace(PredicateNode& node, std::int64_t now) {
  if (node.kind == PredicateKind::time && node.last) {
    node.from = now - *node.last;
    node.last.reset();
  }
  for (PredicateNode& child : node.children) resolveInPlace(child, now);
}

}  // namespace

PredicateNode PredicateNode::group(std::vector<PredicateNode> children) {
  PredicateNode node;
  node.children = std::move(children);
  return node;
}

PredicateNode PredicateNode::anyGroup(std::vector<PredicateNode> children) {
  PredicateNode node = group(std::move(children));
  node.kind = PredicateKind::any;
  return node;
}

PredicateNode PredicateNode::textNode(std::u16string text, bool matchCase, TextScope scope) {
  return textLike(PredicateKind::text, std::move(text), matchCase, scope);
}

PredicateNode PredicateNode::regexNode(std::u16string pattern, bool matchCase, TextScope scope) {
  return textLike(PredicateKind::regex, std::move(pattern), matchCase, scope);
}

PredicateNode PredicateNode::fromCondition(FieldCondition condition) {
  PredicateNode node;
  node.kind = PredicateKind::field;
  node.field = std::move(condition);
  return node;
}

PredicateNode PredicateNode::relativeTimeNode(std::int64_t last) {
  PredicateNode node;
  node.kind = PredicateKind::time;
  node.last = last;
  return node;
}

bool PredicateNode::hasRelativeTime() const {
  if (kind == PredicateKind::time && last) return true;
  return std::any_of(children.begin(), children.end(),
                     [](const PredicateNode& child) { return child.hasRelativeTime(); });
}

PredicateNode resolveRelativeTimes(const PredicateNode& tree, std::int64_t now) {
  PredicateNode copy = tree;
  resolveInPlace(copy, now);
  return copy;
}

}  // namespace qv
