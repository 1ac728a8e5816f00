/*
 * Checks how conditionTreeText turns a predicate tree and a flat list of texts into one line. The
 * leaves carry nothing but a kind, so the wording comes from the list, read through a running
 * index that textOf starts at zero and can hand back.
 */
#include "alerts/metrics/ConditionTreeText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

PredicateNode leaf(PredicateKind kind) {
  PredicateNode node;
  node.kind = kind;
  return node;
}

std::u16string textOf(const PredicateNode& tree, const std::vector<std::u16string>& texts,
                      std::size_t* used = nullptr) {
  std::size_t next = 0;
  std::u16string text = conditionTreeText(tree, texts, next, true);
  if (used != nullptr) *used = next;
  return text;
}

TEST(ConditionTreeTextTest, JoinsThroughTheTreeAndBracketsOnlyNestedGroupsOfSeveral) {
  const PredicateNode metric = leaf(PredicateKind::metric);
  const PredicateNode log = leaf(PredicateKind::text);
  const PredicateNode tree = PredicateNode::group(
      {metric, PredicateNode::anyGroup({metric, log, metric}), PredicateNode::group({metric})});
  std::size_t used = 0;
  // The texts go out depth first. The text leaf between b and c takes none, and the group of one
  // leaf gets no brackets around d.
  EXPECT_EQ(textOf(tree, {u"a", u"b", u"c", u"d"}, &used), u"a AND (b OR c) AND d");
  EXPECT_EQ(used, 4u);
}

TEST(ConditionTreeTextTest, TextsThatRunOutLeaveTheirConditionsOut) {
  const PredicateNode metric = leaf(PredicateKind::metric);
  const PredicateNode tree = PredicateNode::anyGroup({metric, metric, metric});
  EXPECT_EQ(textOf(tree, {u"a", u"b"}), u"a OR b");
  EXPECT_EQ(textOf(tree, {}), u"");
  // The a stays unused, because a text leaf asks for no text.
  EXPECT_EQ(textOf(PredicateNode::group({leaf(PredicateKind::text)}), {u"a"}), u"");
}

}  // namespace
}  // namespace qv
