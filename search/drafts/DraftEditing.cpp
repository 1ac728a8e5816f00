/*
 * Edits a draft in place through paths of child indexes: a path is resolved to a tree and a node,
 * the edit is checked against its limits, and only then is the draft touched, so a refused edit
 * changes nothing. Removing a source or step also repairs what refers to it by position in
 * conditions, step lists and correlation mappings. Pointers from conditionAt lead into the draft's
 * vectors, so adding or removing nodes can leave them dangling.
 */
#include "search/drafts/DraftEditing.h"

#include <algorithm>
#include <span>
#include <utility>

#include "search/definition/SearchDefinition.h"

namespace qv {

namespace {

constexpr std::u16string_view kNewStepEarliest = u"0 s";
constexpr std::u16string_view kNewStepLatest = u"30 s";

// The root of the tree a path starts in, and the child indexes below that root.
template <typename Draft>
auto treeOfPath(Draft& draft, const DraftPath& path)
    -> std::pair<decltype(&draft.condition), std::span<const std::uint16_t>> {
  // A sequence path spends its first index on choosing the tree: {1, 0, 2} is child 2 of child 0
  // of step 1's root, while in a records draft all three are child indexes. An empty sequence path
  // names no tree.
  std::span<const std::uint16_t> below(path);
  if (!draft.isSequence) return {&draft.condition, below};
  if (path.empty()) return {nullptr, below};
  below = below.subspan(1);
  if (path.front() == kEveryStepTree) return {&draft.everyStep, below};
  if (path.front() < draft.steps.size()) return {&draft.steps[path.front()].condition, below};
  return {nullptr, below};
}

template <typename Draft>
auto nodeAt(Draft& draft, const DraftPath& path) -> decltype(&draft.condition) {
  auto [node, below] = treeOfPath(draft, path);
  for (const std::uint16_t index : below) {
    // A null root, a leaf reached too early and an index past the children all end here, so a path
    // that does not fit the draft gives null.
    if (!node || !node->isGroup() || index >= node->children.size()) return nullptr;
    node = &node->children[index];
  }
  return node;
}

std::size_t nodeCount(const DraftCondition& condition) {
  std::size_t count = 1;
  for (const auto& child : condition.children) count += nodeCount(child);
  return count;
}

// How many levels of groups lie inside `condition` (0 when none of its children is a group).
std::size_t groupDepthWithin(const DraftCondition& condition) {
  std::size_t deepest = 0;
  for (const auto& child : condition.children) {
    if (child.isGroup()) deepest = std::max(deepest, 1 + groupDepthWithin(child));
  }
  return deepest;
}

// The nodes counted against the limit of the tree `path` starts in, and that limit.
std::pair<std::size_t, std::size_t> treeLoad(const SearchDraft& draft, const DraftPath& path) {
  if (!draft.isSequence) return {nodeCount(draft.condition), kMaxPredicateNodes};
  // Reading front() needs a non-empty path, which addCondition ensures by resolving the path
  // first. The steps share one limit between them, while everyStep is counted alone.
  if (path.front() == kEveryStepTree) return {nodeCount(draft.everyStep), kMaxPredicateNodes};
  std::size_t count = 0;
  for (const auto& step : draft.steps) count += nodeCount(step.condition);
  return {count, kMaxSequenceNodes};
}

// Pre-order from `node`: counts conditions until `target` is reached; 0 when it is not below `node`.
std::uint32_t numberWithin(const DraftCondition& node, const DraftCondition* target, std::uint32_t& counted) {
  // The count runs on through the whole recursion: in all[a, any[b, c]] the target c gets 3, as
  // neither group adds to it.
  if (!node.isGroup()) ++counted;
  if (&node == target) return counted;
  for (const auto& child : node.children) {
    if (const std::uint32_t number = numberWithin(child, target, counted)) return number;
  }
  return 0;
}

void dropSourceConditions(DraftCondition& group, std::uint32_t removed) {
  // Erasing must come before the shift: with source 1 removed, a condition on source 2 becomes 1
  // and would be erased too in the other order. A group emptied this way stays.
  std::erase_if(group.children, [removed](const DraftCondition& child) {
    return child.kind == PredicateKind::source && child.source == removed;
  });
  for (auto& child : group.children) {
    if (child.kind == PredicateKind::source && child.source > removed) --child.source;
    dropSourceConditions(child, removed);
  }
}

void dropStepSource(std::vector<std::uint32_t>& sources, std::uint32_t removed) {
  std::erase(sources, removed);
  for (auto& index : sources) {
    if (index > removed) --index;
  }
}

}  // namespace

const DraftCondition* conditionAt(const SearchDraft& draft, const DraftPath& path) {
  return nodeAt(draft, path);
}

DraftCondition* conditionAt(SearchDraft& draft, const DraftPath& path) {
  return nodeAt(draft, path);
}

std::uint32_t conditionNumber(const SearchDraft& draft, const DraftPath& path) {
  const DraftCondition* target = conditionAt(draft, path);
  if (!target || target->isGroup()) return 0;
  std::uint32_t counted = 0;
  return numberWithin(*treeOfPath(draft, path).first, target, counted);
}

bool addSource(SearchDraft& draft, SearchSource source) {
  if (draft.sources.size() >= kMaxDefinitionSources) return false;
  draft.sources.push_back(std::move(source));
  return true;
}

bool removeSource(SearchDraft& draft, std::uint32_t index) {
  if (index >= draft.sources.size()) return false;
  draft.sources.erase(draft.sources.begin() + index);
  // The records tree and the sequence trees are all repaired whatever the mode, since
  // setSequenceMode can bring the unused ones back.
  dropSourceConditions(draft.condition, index);
  dropSourceConditions(draft.everyStep, index);
  for (auto& step : draft.steps) {
    dropSourceConditions(step.condition, index);
    dropStepSource(step.sources, index);
  }
  return true;
}

bool addCondition(SearchDraft& draft, const DraftPath& path, DraftCondition condition) {
  DraftCondition* group = conditionAt(draft, path);
  if (!group || !group->isGroup()) return false;
  const auto [count, limit] = treeLoad(draft, path);
  if (count + nodeCount(condition) > limit) return false;
  if (condition.isGroup()) {
    // Each index below the root is one level of groups. Adding a group that holds another group at
    // two indexes deep gives 2 + 1 + 1 = 4 levels to hold against kMaxGroupDepth.
    const std::size_t depth = treeOfPath(draft, path).second.size();
    if (depth + 1 + groupDepthWithin(condition) > kMaxGroupDepth) return false;
  }
  group->children.push_back(std::move(condition));
  return true;
}

bool addGroup(SearchDraft& draft, const DraftPath& path, bool any) {
  DraftCondition group;
  group.kind = any ? PredicateKind::any : PredicateKind::all;
  group.children.emplace_back().kind = PredicateKind::text;
  return addCondition(draft, path, std::move(group));
}

bool removeCondition(SearchDraft& draft, const DraftPath& path) {
  // A root's path is empty in a records draft and one index long in a sequence, so these minimum
  // lengths keep root groups from being removed.
  if (path.size() < (draft.isSequence ? 2u : 1u)) return false;
  DraftCondition* parent = conditionAt(draft, DraftPath(path.begin(), path.end() - 1));
  if (!parent || !parent->isGroup() || path.back() >= parent->children.size()) return false;
  parent->children.erase(parent->children.begin() + path.back());
  return true;
}

bool addStep(SearchDraft& draft) {
  if (draft.steps.size() >= kMaxSequenceSteps) return false;
  DraftStep& step = draft.steps.emplace_back();
  step.earliestText = kNewStepEarliest;
  step.latestText = kNewStepLatest;
  return true;
}

bool removeStep(SearchDraft& draft, std::uint32_t index) {
  const std::size_t steps = draft.steps.size();
  if (index >= steps || steps <= kMinSequenceSteps) return false;
  draft.steps.erase(draft.steps.begin() + index);
  // When step 0 goes, the next step becomes the first and has no earlier one to be delayed from.
  draft.steps.front().earliestText.clear();
  draft.steps.front().latestText.clear();
  for (auto& part : draft.correlation) {
    // `steps` is the count from before the erase, so only mappings with one entry per step lose an
    // entry.
    if (part.mappings.size() == steps) part.mappings.erase(part.mappings.begin() + index);
  }
  return true;
}

bool setSequenceMode(SearchDraft& draft, bool on) {
  if (draft.isSequence == on) return false;
  draft.isSequence = on;
  if (!on || !draft.steps.empty()) return true;
  DraftStep& first = draft.steps.emplace_back();
  first.condition = draft.condition;
  first.condition.kind = draft.condition.kind == PredicateKind::any ? PredicateKind::any : PredicateKind::all;
  // Growing the vector can move its elements, so `first` must not be used from here on.
  DraftStep& second = draft.steps.emplace_back();
  second.earliestText = kNewStepEarliest;
  second.latestText = kNewStepLatest;
  return true;
}

}  // namespace qv
