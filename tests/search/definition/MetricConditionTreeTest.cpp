/*
 * Evaluates trees of metric conditions against a list of outcomes with three-valued logic, where a
 * cursor tells how many outcomes were used up.
 */
#include "search/definition/MetricConditionTree.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Node = PredicateNode;

TEST(MetricConditionTreeTest, MetricOutcomesEvaluateThreeValued) {
  Node metric;
  metric.kind = PredicateKind::metric;
  struct Case {
    Node tree;
    std::vector<std::uint8_t> outcomes;
    std::uint8_t expected;
    std::size_t cursor;
  };
  // Outcome 2 acts as unknown: it loses to a false in an all group and to a true in an any group.
  // The cursor still passes both outcomes when the first one decides. A missing outcome or a text
  // leaf counts as unknown and takes nothing from the list.
  const Case kCases[] = {
      {Node::group({metric, metric}), {1, 2}, kMetricUnknown, 2},
      {Node::anyGroup({metric, metric}), {1, 2}, kMetricTrue, 2},
      {Node::group({metric, metric}), {0, 2}, kMetricFalse, 2},
      {Node::group({metric, metric, metric}), {1, 1}, kMetricUnknown, 2},  // more conditions than outcomes
      {Node::group({}), {}, kMetricTrue, 0},
      {Node::anyGroup({}), {}, kMetricFalse, 0},
      {Node::group({metric, Node::textNode(u"a", true)}), {1}, kMetricUnknown, 1},
  };
  for (const Case& c : kCases) {
    std::size_t cursor = 0;
    EXPECT_EQ(evaluateMetricConditionTree(c.tree, c.outcomes, cursor), c.expected);
    EXPECT_EQ(cursor, c.cursor);
  }
}

}  // namespace
}  // namespace qv
