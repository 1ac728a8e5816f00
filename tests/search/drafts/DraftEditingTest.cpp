/*
 * Checks the functions that edit a SearchDraft in place: sources, conditions, groups, steps and
 * the switch between records and sequence mode. The bool results tell whether an edit was made;
 * limits, bad indexes and bad paths give false. A DraftPath lists child indexes from the root; in
 * sequence mode its first entry picks the tree, a step's index or kEveryStepTree. Removing a
 * source or a step also has to adjust what refers to it by index, which the tests check across the
 * whole draft.
 */
#include "search/drafts/DraftEditing.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

DraftCondition editedText(std::u16string text) {
  DraftCondition condition;
  condition.kind = PredicateKind::text;
  condition.text = std::move(text);
  return condition;
}

DraftCondition editedSource(std::uint32_t index) {
  DraftCondition condition;
  condition.kind = PredicateKind::source;
  condition.source = index;
  return condition;
}

DraftCondition editedGroup(PredicateKind kind, std::vector<DraftCondition> children) {
  DraftCondition group;
  group.kind = kind;
  group.children = std::move(children);
  return group;
}

// A records draft, or a sequence of two steps, each tree holding only its root group.
SearchDraft editedDraft(bool sequence) {
  SearchDraft draft;
  draft.sources.resize(3);
  // Switching the mode on creates the two steps, so the tests need not build them by hand.
  if (sequence) setSequenceMode(draft, true);
  return draft;
}

// Collects the source indexes in a tree depth first, parents before children, so one comparison
// shows both which conditions are left and what they are numbered now.
std::vector<std::uint32_t> sourcesNamed(const DraftCondition& tree) {
  std::vector<std::uint32_t> named;
  if (tree.kind == PredicateKind::source) named.push_back(tree.source);
  for (const auto& child : tree.children) {
    const auto below = sourcesNamed(child);
    named.insert(named.end(), below.begin(), below.end());
  }
  return named;
}

TEST(DraftEditing, RemovingASourceRenumbersWhatNamesLaterSources) {
  SearchDraft draft = editedDraft(true);
  // All trees are filled, including the one for records, since a source's removal must reach the
  // trees of both modes.
  draft.condition.children = {editedSource(1), editedSource(2), editedSource(0)};
  draft.everyStep.children = {editedGroup(PredicateKind::any, {editedSource(1), editedSource(2)})};
  draft.steps[1].condition.children = {editedSource(2)};
  draft.steps[1].sources = {0, 2};
  draft.steps[0].sources = {1};

  // With three sources the last valid index is 2.
  EXPECT_FALSE(removeSource(draft, 3));
  ASSERT_TRUE(removeSource(draft, 1));
  EXPECT_EQ(draft.sources.size(), 2u);
  // With source 1 gone, conditions naming it are removed, 2 becomes 1 and 0 stays: {1, 2, 0} turns
  // into {1, 0}. A step's source list follows the same rule, so {0, 2} becomes {0, 1}.
  EXPECT_EQ(sourcesNamed(draft.condition), (std::vector<std::uint32_t>{1, 0}));
  EXPECT_EQ(sourcesNamed(draft.everyStep), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(sourcesNamed(draft.steps[1].condition), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(draft.steps[1].sources, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(draft.steps[0].sources.empty());
}

TEST(DraftEditing, SourcesAreLimited) {
  SearchDraft draft;
  // Sixteen sources fit, and the next one is refused without changing the list.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(addSource(draft, SearchSource{}));
  EXPECT_FALSE(addSource(draft, SearchSource{}));
  EXPECT_EQ(draft.sources.size(), 16u);
}

TEST(DraftEditing, ConditionsAreLimitedByTheirTree) {
  SearchDraft records = editedDraft(false);
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(addCondition(records, {}, editedText(u"a")));  // 32 with the root
  EXPECT_FALSE(addCondition(records, {}, editedText(u"a")));

  // A group counts with everything in it: an all group and its empty text are two nodes.
  SearchDraft almostFull = editedDraft(false);
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(addCondition(almostFull, {}, editedText(u"a")));
  // The root and 30 texts make 31 nodes. A new group would bring two more and exceed 32, while a
  // single condition still fits.
  EXPECT_FALSE(addGroup(almostFull, {}, false));
  EXPECT_TRUE(addCondition(almostFull, {}, editedText(u"a")));

  // All step trees together hold 96 nodes; the two roots count.
  SearchDraft sequence = editedDraft(true);
  // Alternates between the two steps, 47 conditions each. With both roots that makes 96, so the
  // next one is refused because of the shared total.
  for (int i = 0; i < 94; ++i)
    ASSERT_TRUE(addCondition(sequence, {static_cast<std::uint16_t>(i % 2)}, editedText(u"a")));
  EXPECT_FALSE(addCondition(sequence, {0}, editedText(u"a")));
  // The conditions of every step have a limit of their own.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(addCondition(sequence, {kEveryStepTree}, editedText(u"a")));
  EXPECT_FALSE(addCondition(sequence, {kEveryStepTree}, editedText(u"a")));

  // Only groups take children, and a path must name something.
  SearchDraft small = editedDraft(false);
  ASSERT_TRUE(addCondition(small, {}, editedText(u"a")));
  EXPECT_FALSE(addCondition(small, {0}, editedText(u"b")));
  EXPECT_FALSE(addCondition(small, {5}, editedText(u"b")));
  // In a sequence an empty path names no tree, and with two steps the index 2 names none either.
  EXPECT_FALSE(addCondition(sequence, {}, editedText(u"b")));
  EXPECT_FALSE(addCondition(sequence, {2}, editedText(u"b")));
}

TEST(DraftEditing, GroupsNestAtMostFourLevels) {
  SearchDraft draft = editedDraft(false);
  DraftPath path;
  for (int level = 1; level <= 4; ++level) {
    ASSERT_TRUE(addGroup(draft, path, level % 2 == 0)) << level;
    // The new group is appended last, so its index is the child count minus one. From the second
    // level on it follows the text its parent was created with, and the path grows as {0}, {0, 1},
    // {0, 1, 1}.
    path.push_back(static_cast<std::uint16_t>(conditionAt(draft, path)->children.size() - 1));
    EXPECT_EQ(conditionAt(draft, path)->kind, level % 2 == 0 ? PredicateKind::any : PredicateKind::all);
    EXPECT_EQ(conditionAt(draft, path)->children.at(0).kind, PredicateKind::text);
  }
  // The path now leads to the fourth level, where a further group would be the fifth.
  EXPECT_FALSE(addGroup(draft, path, false));
  EXPECT_TRUE(addCondition(draft, path, editedText(u"deep")));  // a condition is no level

  // A group brought in with groups inside counts its own depth.
  SearchDraft other = editedDraft(false);
  const DraftCondition threeLevels =
      editedGroup(PredicateKind::all,
                  {editedGroup(PredicateKind::any, {editedGroup(PredicateKind::all, {editedText(u"x")})})});
  ASSERT_TRUE(addGroup(other, {}, false));
  ASSERT_TRUE(addGroup(other, {0}, false));
  // Under {0, 1}, at level two, three more levels would make five. Under {0} they make exactly
  // four.
  EXPECT_FALSE(addCondition(other, {0, 1}, threeLevels));
  EXPECT_TRUE(addCondition(other, {0}, threeLevels));
}

TEST(DraftEditing, RemovingConditions) {
  SearchDraft records = editedDraft(false);
  records.condition.children = {editedText(u"a"),
                                editedGroup(PredicateKind::any, {editedText(u"b"), editedText(u"c")})};
  // An empty path names the root, which cannot be removed. The next two paths name a child past
  // the end and a child of a text condition.
  EXPECT_FALSE(removeCondition(records, {}));
  EXPECT_FALSE(removeCondition(records, {2}));
  EXPECT_FALSE(removeCondition(records, {0, 0}));
  ASSERT_TRUE(removeCondition(records, {1, 0}));
  // The later sibling moves up, so c is now at index 0. Paths kept from before a removal may name
  // something else.
  EXPECT_EQ(records.condition.children[1].children.at(0).text, u"c");
  ASSERT_TRUE(removeCondition(records, {0}));
  EXPECT_EQ(records.condition.children.size(), 1u);

  SearchDraft sequence = editedDraft(true);
  sequence.steps[1].condition.children = {editedText(u"a")};
  EXPECT_FALSE(removeCondition(sequence, {1}));  // a step's root stays
  ASSERT_TRUE(removeCondition(sequence, {1, 0}));
  EXPECT_TRUE(sequence.steps[1].condition.children.empty());
}

TEST(DraftEditing, Steps) {
  SearchDraft draft = editedDraft(true);
  EXPECT_FALSE(removeStep(draft, 0));  // two always stay
  EXPECT_EQ(draft.steps.size(), 2u);
  // Six more steps on top of the two reach the limit of eight.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(addStep(draft));
  EXPECT_FALSE(addStep(draft));
  EXPECT_EQ(draft.steps.size(), 8u);
  EXPECT_EQ(draft.steps.back().earliestText, u"0 s");
  EXPECT_EQ(draft.steps.back().latestText, u"30 s");
  EXPECT_TRUE(draft.steps.back().condition.children.empty());

  // Removing the first step makes the second the first: it has no window.
  CorrelationPart perStep;
  // Eight mappings, one for each step, against a single one shared by all steps. Removing a step
  // must drop its mapping from the first part only.
  perStep.mappings.resize(8);
  perStep.mappings[1].field = u"second";
  CorrelationPart shared;
  shared.mappings.resize(1);
  draft.correlation = {perStep, shared};
  EXPECT_FALSE(removeStep(draft, 8));
  ASSERT_TRUE(removeStep(draft, 0));
  EXPECT_EQ(draft.steps.size(), 7u);
  EXPECT_EQ(draft.steps[0].earliestText, u"");
  EXPECT_EQ(draft.steps[0].latestText, u"");
  EXPECT_EQ(draft.correlation[0].mappings.size(), 7u);
  // The mapping of the removed step went, not the last one: what was at index 1 is now at 0.
  EXPECT_EQ(draft.correlation[0].mappings[0].field, u"second");
  EXPECT_EQ(draft.correlation[1].mappings.size(), 1u);
}

TEST(DraftEditing, SwitchingToASequenceStartsFromTheConditions) {
  SearchDraft draft = editedDraft(false);
  draft.condition = editedGroup(PredicateKind::any, {editedText(u"a"), editedText(u"b")});
  // The draft is already in records mode, so nothing changes and the result is false.
  EXPECT_FALSE(setSequenceMode(draft, false));
  ASSERT_TRUE(setSequenceMode(draft, true));
  ASSERT_EQ(draft.steps.size(), 2u);
  // The first step receives a copy of the whole root, its any kind included, and the records
  // conditions stay in place.
  EXPECT_EQ(draft.steps[0].condition, draft.condition);
  EXPECT_EQ(draft.steps[0].earliestText, u"");
  EXPECT_EQ(draft.steps[0].latestText, u"");
  EXPECT_TRUE(draft.steps[1].condition.children.empty());
  EXPECT_EQ(draft.steps[1].condition.kind, PredicateKind::all);
  EXPECT_EQ(draft.steps[1].earliestText, u"0 s");
  EXPECT_EQ(draft.steps[1].latestText, u"30 s");

  // Off keeps the steps; on again finds them.
  draft.steps[1].condition.children = {editedText(u"c")};
  ASSERT_TRUE(setSequenceMode(draft, false));
  EXPECT_EQ(draft.steps.size(), 2u);
  ASSERT_TRUE(setSequenceMode(draft, true));
  EXPECT_EQ(draft.steps[1].condition.children.at(0).text, u"c");
}

TEST(DraftEditing, ConditionsAreNumberedInTheirTreeWithoutGroups) {
  SearchDraft records = editedDraft(false);
  records.condition.children = {editedText(u"a"),
                                editedGroup(PredicateKind::any, {editedText(u"b"), editedText(u"c")}),
                                editedText(u"d")};
  // Numbers start at 1 and run depth first over conditions only: a, b, c and d get 1 to 4. A path
  // to a group, to the root or to nothing gives 0.
  const struct {
    DraftPath path;
    std::uint32_t number;
  } kRecords[] = {{{0}, 1}, {{1, 0}, 2}, {{1, 1}, 3}, {{2}, 4}, {{1}, 0}, {{}, 0}, {{3}, 0}, {{0, 0}, 0}};
  for (const auto& c : kRecords) EXPECT_EQ(conditionNumber(records, c.path), c.number) << c.path.size();

  SearchDraft sequence = editedDraft(true);
  sequence.everyStep.children = {editedText(u"a")};
  sequence.steps[1].condition.children = {editedText(u"b"), editedText(u"c")};
  // Each tree of a sequence numbers its conditions from 1, so the first entry of the path chooses
  // the tree and does not add to the count.
  EXPECT_EQ(conditionNumber(sequence, {kEveryStepTree, 0}), 1u);
  EXPECT_EQ(conditionNumber(sequence, {1, 1}), 2u);
  EXPECT_EQ(conditionNumber(sequence, {0}), 0u);
  EXPECT_EQ(conditionNumber(sequence, {}), 0u);
  EXPECT_EQ(conditionAt(sequence, {1, 1})->text, u"c");
  // A path to a step that does not exist gives a null pointer, so callers with an unchecked path
  // must test the result.
  EXPECT_EQ(conditionAt(sequence, {7, 0}), nullptr);
}

}  // namespace
}  // namespace qv
