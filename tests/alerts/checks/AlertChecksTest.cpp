/*
 * Checks three steps an alert definition goes through: validation before saving, condition ids
 * that survive edits, and conversion from the older rule form. The id tests share one flow, in
 * which an edited tree first inherits ids from the stored alert and then has the remaining nodes
 * numbered. Their expected positions come from idsOf, which lists the tree from the root down.
 */
#include "alerts/checks/AlertChecks.h"

#include <gtest/gtest.h>

#include "alerts/checks/ConditionIdInheritance.h"
#include "alerts/checks/LegacyAlertRule.h"
#include "core/text/utf/Utf.h"
#include "search/definition/ConditionIds.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

TEST(AlertChecksTest, SaveCheckReportsTheFirstProblem) {
  // Each row changes an otherwise valid alert through a lambda without captures, which converts to
  // a plain function pointer. An empty message means that the alert must pass.
  struct Case {
    void (*change)(AlertDefinition&);
    std::u16string_view message;
  };
  // Limits are tried on both sides: 200 and 201 characters, 100 and 99 ms, one hour and one
  // millisecond more, 24 hours and one millisecond more.
  const Case cases[] = {
      {[](AlertDefinition&) {}, u""},
      {[](AlertDefinition& a) { a.name.assign(200, u'x'); }, u""},
      {[](AlertDefinition& a) { a.name.assign(201, u'x'); },
       u"The name is too long (at most 200 characters)"},
      {[](AlertDefinition& a) {
         // Two faults at once: the missing name is reported and not the interval, which fixes the
         // order of the checks.
         a.name.clear();
         a.intervalMs = 1;
       },
       u"Give the alert a name"},
      {[](AlertDefinition& a) { a.condition.predicate = PredicateNode::group({}); },
       u"Add a condition - text, a field condition or a time range"},
      {[](AlertDefinition& a) { a.capture = {CaptureItem{}}; },
       u"Evidence 1: choose records or a time window to keep"},
      {[](AlertDefinition& a) { a.intervalMs = 100; }, u""},
      {[](AlertDefinition& a) { a.intervalMs = 3'600'000; }, u""},
      {[](AlertDefinition& a) { a.intervalMs = 99; }, u"The trigger interval is 100 ms to 1 hour"},
      {[](AlertDefinition& a) { a.intervalMs = 3'600'001; }, u"The trigger interval is 100 ms to 1 hour"},
      {[](AlertDefinition& a) { a.cooldownMs = 86'400'000; }, u""},
      {[](AlertDefinition& a) { a.cooldownMs = 86'400'001; }, u"The cooldown is at most 24 hours"},
  };
  int row = 0;
  for (const auto& c : cases) {
    // A fresh alert for every row, so that one change cannot affect the next.
    AlertDefinition alert = test::diskFullAlert(1, u"/var/log/app.log");
    c.change(alert);
    EXPECT_EQ(test::problemOf(validateAlertDefinition(alert)), c.message) << "row " << row++;
  }
}

// The text has to be a valid field condition, as the parse result is dereferenced without a test.
PredicateNode fieldNode(std::u16string text) {
  return PredicateNode::fromCondition(*parseFieldCondition(text));
}

// C1 AND (C2 OR C3), numbered as the store numbers a saved alert.
AlertDefinition storedThreeConditions() {
  AlertDefinition stored = test::diskFullAlert(1, u"/var/log/app.log");
  stored.condition.predicate =
      PredicateNode::group({PredicateNode::textNode(u"disk", false),
                            PredicateNode::anyGroup({PredicateNode::textNode(u"full", false),
                                                     PredicateNode::textNode(u"quota", false)})});
  // Numbers the nodes and moves the alert's two counters on. The counters are stored with the
  // alert, which is how a number stays used after its condition is gone.
  assignConditionIds(stored.condition.predicate, stored.conditionSeq, stored.groupSeq);
  return stored;
}

// Lists a node before its children, from left to right. The stored tree gives G1, C1, G2, C2, C3,
// and the tests below index into this order.
std::vector<std::u16string> idsOf(const PredicateNode& node) {
  std::vector<std::u16string> ids{node.id};
  for (const auto& child : node.children) {
    auto more = idsOf(child);
    ids.insert(ids.end(), more.begin(), more.end());
  }
  return ids;
}

// Plays an editor that returns a tree with neither ids nor counters. Inheriting has to come before
// assigning: if new numbers were given first, no node would be left to take its old id. With the
// counters at zero, inheriting must also bring the numbering back, or a new condition could
// receive a number already used.
AlertDefinition editedFrom(const AlertDefinition& stored, PredicateNode tree) {
  AlertDefinition edited = stored;
  edited.conditionSeq = edited.groupSeq = 0;
  edited.condition.predicate = withoutConditionIds(std::move(tree));
  inheritConditionIds(edited, stored);
  assignConditionIds(edited.condition.predicate, edited.conditionSeq, edited.groupSeq);
  return edited;
}

TEST(ConditionIdInheritanceTest, IdsFollowTheirConditionsAcrossEdits) {
  const AlertDefinition stored = storedThreeConditions();
  ASSERT_EQ(idsOf(stored.condition.predicate),
            (std::vector<std::u16string>{u"G1", u"C1", u"G2", u"C2", u"C3"}));

  // A changed text keeps its place's id.
  PredicateNode changed = stored.condition.predicate;
  // This is C2, the text "full" inside the group.
  changed.children[1].children[0].text = u"exhausted";
  EXPECT_EQ(idsOf(editedFrom(stored, changed).condition.predicate), idsOf(stored.condition.predicate));

  // C2 removed: C3 keeps its id, and the next new condition gets C4, never C2.
  PredicateNode removed = stored.condition.predicate;
  removed.children[1].children.erase(removed.children[1].children.begin());
  AlertDefinition afterRemoval = editedFrom(stored, removed);
  EXPECT_EQ(idsOf(afterRemoval.condition.predicate),
            (std::vector<std::u16string>{u"G1", u"C1", u"G2", u"C3"}));
  // The second edit starts from the result of the first, where C2 no longer appears in the tree.
  // The new node is appended to the root, so its id comes last.
  PredicateNode added = afterRemoval.condition.predicate;
  added.children.push_back(PredicateNode::textNode(u"inode", false));
  EXPECT_EQ(idsOf(editedFrom(afterRemoval, added).condition.predicate).back(), u"C4");

  // An unchanged condition moved to the front keeps its id.
  PredicateNode moved = stored.condition.predicate;
  std::swap(moved.children[0], moved.children[1]);
  const auto movedIds = idsOf(editedFrom(stored, moved).condition.predicate);
  // With the group in front, the order is G1, G2, C2, C3, C1. C1 is therefore found by its
  // content, since its old place now holds the group.
  EXPECT_EQ(movedIds[4], u"C1");
  EXPECT_EQ(movedIds[2], u"C2");
}

TEST(ConditionIdInheritanceTest, FieldConditionsKeepTheirIdOnlyForTheSameField) {
  AlertDefinition stored = test::diskFullAlert(1, u"/var/log/app.log");
  stored.condition.predicate =
      PredicateNode::group({fieldNode(u"level = ERROR"), PredicateNode::textNode(u"x", false)});
  assignConditionIds(stored.condition.predicate, stored.conditionSeq, stored.groupSeq);
  const auto otherValue = editedFrom(
      stored, PredicateNode::group({fieldNode(u"level = WARN"), PredicateNode::textNode(u"y", false)}));
  // Only the value changed from ERROR to WARN, so it is still the same condition.
  EXPECT_EQ(otherValue.condition.predicate.children[0].id, u"C1");
  const auto otherField = editedFrom(
      stored, PredicateNode::group({fieldNode(u"status = 500"), PredicateNode::textNode(u"y", false)}));
  // A different field in the same place counts as a new condition. C1 and C2 have been given out,
  // so it gets C3.
  EXPECT_EQ(otherField.condition.predicate.children[0].id, u"C3");
}

TEST(ConditionIdInheritanceTest, IdsSentBackAreKeptAndNeverGivenTwice) {
  const AlertDefinition stored = storedThreeConditions();
  // Unlike editedFrom, this keeps the ids and counters in the tree, as when a client sends them
  // back.
  AlertDefinition edited = stored;
  // The client put C1 on the second condition of the group; the stored C1 must not land on a second node.
  edited.condition.predicate.children[0].id.clear();
  edited.condition.predicate.children[1].children[0].id = u"C1";
  edited.condition.predicate.children[0].text = u"volume";
  inheritConditionIds(edited, stored);
  assignConditionIds(edited.condition.predicate, edited.conditionSeq, edited.groupSeq);
  const auto ids = idsOf(edited.condition.predicate);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), u"C1"), 1);
  // The id sent by the client wins, so C1 stays on the first condition inside the group. The
  // root's first condition has a new text and could have taken C1 by its place; since that is in
  // use, it gets the next free number, C4.
  EXPECT_EQ(ids[3], u"C1");
  EXPECT_EQ(ids[1], u"C4");
}

TEST(LegacyAlertRuleTest, RulesBecomeDefinitions) {
  AlertRule rule;
  rule.id = 4;
  rule.name = u"Server errors";
  rule.pattern = u"status >= 500";
  rule.structured = true;
  rule.path = u"/var/log/nginx/access.log";
  // 5 sets two bits, 1 and 4, which become the notify and sound actions expected below.
  rule.actions = 5;
  rule.trigger = 1;
  rule.detail = 1;
  const AlertDefinition alert = alertDefinitionFromRule(rule);
  // The new id is "rule-" followed by the old number, so it can be derived again from the rule.
  EXPECT_EQ(alert.id, u"rule-4");
  EXPECT_EQ(alert.number, 4u);
  EXPECT_EQ(alert.condition.sources, std::vector<SearchSource>{test::alertFileSource(rule.path)});
  ASSERT_EQ(alert.condition.predicate.children.size(), 1u);
  EXPECT_EQ(alert.condition.predicate.children[0].kind, PredicateKind::field);
  EXPECT_EQ(alert.condition.predicate.children[0].field.field, u"status");
  EXPECT_EQ(alert.actions, (std::vector{AlertActionKind::notify, AlertActionKind::sound}));
  EXPECT_EQ(alert.triggerKind, TriggerKind::firstMatch);
  EXPECT_EQ(alert.detail, NotificationDetail::ruleNameOnly);
  // The rule names no evidence, so the conversion adds one capture item itself, with 10 records
  // before the match.
  ASSERT_EQ(alert.capture.size(), 1u);
  EXPECT_EQ(alert.capture[0].recordsBefore, 10u);
  EXPECT_TRUE(validateAlertDefinition(alert));

  // The same rule again, now with its pattern taken as a regular expression instead of a field
  // condition. An action mask of 0 gives an empty list and not a default action.
  rule.structured = false;
  rule.regex = true;
  rule.actions = 0;
  const AlertDefinition regex = alertDefinitionFromRule(rule);
  EXPECT_EQ(regex.condition.predicate.children[0].kind, PredicateKind::regex);
  EXPECT_TRUE(regex.actions.empty());
}

}  // namespace
}  // namespace qv
