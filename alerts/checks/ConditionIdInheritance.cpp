/*
 * Carries ids over in one pass when the two trees differ in nothing but ids, and otherwise in two:
 * first to conditions that are unchanged wherever they now stand, then to nodes that still match
 * the stored node at the same position. The set of used ids is shared by the passes, so an id goes
 * to one node at most. Nodes without a counterpart leave here without an id.
 */
#include "alerts/checks/ConditionIdInheritance.h"

#include <algorithm>
#include <set>
#include <vector>

#include "search/definition/ConditionIds.h"

namespace qv {

namespace {

// `used` must be filled from the edited tree before the first take(), or an id that the edited
// tree already holds could be given out twice.
struct Inheritance {
  const SearchDefinition& editedDefinition;
  const SearchDefinition& storedDefinition;
  std::set<std::u16string> used;

  void collectUsed(const PredicateNode& node) {
    if (!node.id.empty()) used.insert(node.id);
    for (const PredicateNode& child : node.children) collectUsed(child);
  }

  // Leaves a node that already has an id alone, so a later pass can't override an earlier one.
  bool take(PredicateNode& node, const std::u16string& id) {
    if (!node.id.empty() || id.empty() || used.contains(id)) return false;
    node.id = id;
    used.insert(id);
    return true;
  }

  // Meant for trees of the same shape, where equal positions mean equal nodes; groups get their
  // ids here too.
  void pairAll(PredicateNode& edited, const PredicateNode& stored) {
    take(edited, stored.id);
    const std::size_t pairs = std::min(edited.children.size(), stored.children.size());
    for (std::size_t i = 0; i < pairs; ++i) pairAll(edited.children[i], stored.children[i]);
  }

  static void collectConditions(const PredicateNode& node, std::vector<const PredicateNode*>& out) {
    if (!node.isGroup()) out.push_back(&node);
    for (const PredicateNode& child : node.children) collectConditions(child, out);
  }

  // Equal conditions are served in tree order: of two identical ones, the first takes the first
  // free stored id and the second the next.
  void matchUnchanged(PredicateNode& edited, const std::vector<const PredicateNode*>& storedConditions) {
    if (!edited.isGroup() && edited.id.empty()) {
      const PredicateNode bare = withoutConditionIds(edited);
      for (const PredicateNode* stored : storedConditions) {
        if (!stored->id.empty() && !used.contains(stored->id) && withoutConditionIds(*stored) == bare) {
          take(edited, stored->id);
          break;
        }
      }
    }
    for (PredicateNode& child : edited.children) matchUnchanged(child, storedConditions);
  }

  const SearchSource* sourceOf(const SearchDefinition& definition, const PredicateNode& node) const {
    // An index beyond the source list gives null, which samePlace() treats as no match.
    return node.source < definition.sources.size() ? &definition.sources[node.source] : nullptr;
  }

  // A node keeps its place's id when it is still the same kind of thing there.
  bool samePlace(const PredicateNode& edited, const PredicateNode& stored) const {
    switch (edited.kind) {
      case PredicateKind::field:
        return edited.field.field == stored.field.field;
      case PredicateKind::metric: {
        const SearchSource* a = sourceOf(editedDefinition, edited);
        const SearchSource* b = sourceOf(storedDefinition, stored);
        return a != nullptr && b != nullptr && a->metric == b->metric;
      }
      default:
        // Other kinds keep the id even if their content changed, such as a text condition with a
        // new pattern.
        return true;
    }
  }

  void pairByPlace(PredicateNode& edited, const PredicateNode& stored) {
    // A change of kind ends the pairing for the whole subtree.
    if (edited.kind != stored.kind) return;
    if (samePlace(edited, stored)) take(edited, stored.id);
    const std::size_t pairs = std::min(edited.children.size(), stored.children.size());
    for (std::size_t i = 0; i < pairs; ++i) pairByPlace(edited.children[i], stored.children[i]);
  }
};

}  // namespace

void inheritConditionIds(AlertDefinition& edited, const AlertDefinition& stored) {
  edited.conditionSeq = std::max(edited.conditionSeq, stored.conditionSeq);
  edited.groupSeq = std::max(edited.groupSeq, stored.groupSeq);
  Inheritance inheritance{edited.condition, stored.condition, {}};
  PredicateNode& editedRoot = edited.condition.predicate;
  const PredicateNode& storedRoot = stored.condition.predicate;
  inheritance.collectUsed(editedRoot);
  if (withoutConditionIds(editedRoot) == withoutConditionIds(storedRoot)) {
    inheritance.pairAll(editedRoot, storedRoot);
    return;
  }
  std::vector<const PredicateNode*> storedConditions;
  Inheritance::collectConditions(storedRoot, storedConditions);
  // Must run before the pairing by place. If N is inserted before A and B, A and B claim their old
  // ids here; otherwise N, now in A's position, could take A's id.
  inheritance.matchUnchanged(editedRoot, storedConditions);
  inheritance.pairByPlace(editedRoot, storedRoot);
}

}  // namespace qv
