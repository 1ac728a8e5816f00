/*
 * Pins down how nodes of a predicate tree get their ids: C plus a number for conditions, G plus a
 * number for groups. The numbering takes two counters by reference, keeps usable ids already in
 * the tree and hands out new numbers above both the counter and the highest kept id. The caller
 * has to carry the counters from one call to the next, since they remember numbers that may no
 * longer be in the tree.
 */
#include "search/definition/ConditionIds.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Builds a text leaf whose only interesting part is its id; an empty id stands for a node not
// numbered yet.
PredicateNode condition(std::u16string id) {
  auto node = PredicateNode::textNode(u"x", false);
  node.id = std::move(id);
  return node;
}

TEST(ConditionIds, SyntaxAndNumber) {
  struct Case {
    std::u16string_view id;
    std::uint32_t number;
  };
  // Zero doubles as the answer for text that is not an id, which is why C0 itself cannot be valid.
  // Valid numbers run from 1 to 9999, without leading zeros and with a capital letter.
  constexpr Case kCases[] = {
      {u"C1", 1},     {u"G9999", 9999}, {u"C10", 10}, {u"C0", 0}, {u"C01", 0},
      {u"C10000", 0}, {u"c3", 0},       {u"X1", 0},   {u"C", 0},  {u"C1a", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(conditionIdNumber(c.id), c.number) << toUtf8(c.id);
    EXPECT_EQ(isConditionIdText(c.id), c.number != 0) << toUtf8(c.id);
  }
}

TEST(ConditionIds, NewTreeIsNumberedInPreOrder) {
  auto root =
      PredicateNode::group({PredicateNode::anyGroup({condition(u"")}), condition(u""), condition(u"")});
  std::uint32_t lastCondition = 0;
  std::uint32_t lastGroup = 0;
  assignConditionIds(root, lastCondition, lastGroup);
  EXPECT_EQ(root.id, u"G1");
  EXPECT_EQ(root.children[0].id, u"G2");
  EXPECT_EQ(root.children[0].children[0].id, u"C1");
  EXPECT_EQ(root.children[1].id, u"C2");
  EXPECT_EQ(root.children[2].id, u"C3");
  EXPECT_EQ(lastCondition, 3u);
  EXPECT_EQ(lastGroup, 2u);
}

TEST(ConditionIds, KeepsValidIdsAndRenumbersTheRest) {
  auto inner = PredicateNode::group({condition(u"C4")});
  inner.id = u"C5";  // a group cannot carry a C id
  // Kept ids must be gathered from the whole tree before any new one is given. The second C2 is a
  // duplicate and comes before C4 in the tree, yet gets C5, not C3. The G counter starts at 7, so
  // the root becomes G8 and the inner group G9. The five unusable ids that follow take C6 to C10.
  auto root =
      PredicateNode::group({condition(u"C2"), condition(u"C2"), inner, condition(u"C0"), condition(u"C01"),
                            condition(u"C10000"), condition(u"c3"), condition(u"X1")});
  std::uint32_t lastCondition = 0;
  std::uint32_t lastGroup = 7;
  assignConditionIds(root, lastCondition, lastGroup);
  EXPECT_EQ(root.id, u"G8");
  EXPECT_EQ(root.children[0].id, u"C2");
  EXPECT_EQ(root.children[1].id, u"C5");  // after C4, the highest kept number
  EXPECT_EQ(root.children[2].id, u"G9");
  EXPECT_EQ(root.children[2].children[0].id, u"C4");
  EXPECT_EQ(root.children[3].id, u"C6");
  EXPECT_EQ(root.children[7].id, u"C10");
  EXPECT_EQ(lastCondition, 10u);
  EXPECT_EQ(lastGroup, 9u);
}

TEST(ConditionIds, CountersNeverHandOutANumberTwice) {
  auto root = PredicateNode::group({condition(u"")});
  std::uint32_t lastCondition = 41;
  std::uint32_t lastGroup = 0;
  assignConditionIds(root, lastCondition, lastGroup);
  EXPECT_EQ(root.children[0].id, u"C42");
  // The second call runs on a tree that is already numbered: C42 is left alone and only the added
  // leaf draws the next number.
  root.children.push_back(condition(u""));
  assignConditionIds(root, lastCondition, lastGroup);
  EXPECT_EQ(root.children[0].id, u"C42");
  EXPECT_EQ(root.children[1].id, u"C43");
}

TEST(ConditionIds, AtTheLastNumberANewNodeStaysWithoutId) {
  auto root = PredicateNode::group({condition(u"")});
  root.id = u"G1";
  // With the counter at the upper limit the new leaf keeps its empty id, and the counter neither
  // wraps nor moves past 9999.
  std::uint32_t lastCondition = 9999;
  std::uint32_t lastGroup = 0;
  assignConditionIds(root, lastCondition, lastGroup);
  EXPECT_EQ(root.children[0].id, u"");
  EXPECT_EQ(lastCondition, 9999u);
}

TEST(ConditionIds, CopyWithoutIds) {
  auto root = PredicateNode::group({PredicateNode::anyGroup({condition(u"C1")}), condition(u"C2")});
  root.id = u"G1";
  const auto plain = withoutConditionIds(root);
  EXPECT_EQ(plain.id, u"");
  EXPECT_EQ(plain.children[0].children[0].id, u"");
  EXPECT_EQ(plain.children[1].id, u"");
  EXPECT_EQ(plain.children[1].text, u"x");
  // The ids are cleared in the returned copy only; the source tree keeps its own.
  EXPECT_EQ(root.children[1].id, u"C2");
}

}  // namespace
}  // namespace qv
