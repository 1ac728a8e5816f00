/*
 * Walks the predicates of a definition to fix its relative times and to find which features it
 * uses. The root predicate and the step predicates are separate trees, so each question has to
 * cover both. The walks use an explicit stack instead of recursion.
 */
#include "search/definition/SearchDefinition.h"

#include <algorithm>
#include <functional>

namespace qv {

namespace {

// Visits every node of a tree until `visit` answers true; answers whether it did.
bool anyNode(const PredicateNode& root, const std::function<bool(const PredicateNode&)>& visit) {
  // The last child is visited first, so `visit` must not depend on document order.
  std::vector<const PredicateNode*> pending{&root};
  while (!pending.empty()) {
    const PredicateNode* node = pending.back();
    pending.pop_back();
    if (visit(*node)) return true;
    for (const auto& child : node->children) pending.push_back(&child);
  }
  return false;
}

// The root predicate and every step predicate.
bool anyPredicateNode(const SearchDefinition& definition,
                      const std::function<bool(const PredicateNode&)>& visit) {
  if (anyNode(definition.predicate, visit)) return true;
  if (!definition.sequence) return false;
  return std::any_of(definition.sequence->steps.begin(), definition.sequence->steps.end(),
                     [&](const SequenceStep& step) { return anyNode(step.predicate, visit); });
}

void resolveTree(PredicateNode& root, std::int64_t now) {
  // The pointers stay valid because the walk changes only time fields and never a `children` list.
  std::vector<PredicateNode*> pending{&root};
  while (!pending.empty()) {
    PredicateNode* node = pending.back();
    pending.pop_back();
    if (node->kind == PredicateKind::time && node->last) {
      node->from = now - *node->last;
      // The resolved condition has a start and no end: a span of 15 minutes resolved at 12:00
      // matches from 11:45 on.
      node->to.reset();
      node->last.reset();
    }
    for (auto& child : node->children) pending.push_back(&child);
  }
}

// A folder with default settings needs no version 3. Turning `compressed` off does, because its
// default is on.
bool needsVersion3(const SearchSource& source) {
  if (source.kind == SourceKind::history || source.kind == SourceKind::archive) return true;
  return source.kind == SourceKind::folder &&
         (!source.compressed || source.archives || source.nestedArchives || !source.entryInclude.empty());
}

}  // namespace

// Works on its own copy, and resolving twice changes nothing more, since `last` is cleared the
// first time.
SearchDefinition resolveRelativeTimes(SearchDefinition definition, std::int64_t now) {
  resolveTree(definition.predicate, now);
  if (definition.sequence) {
    for (auto& step : definition.sequence->steps) resolveTree(step.predicate, now);
  }
  return definition;
}

bool definitionHasRegex(const SearchDefinition& definition) {
  if (anyPredicateNode(definition,
                       [](const PredicateNode& node) { return node.kind == PredicateKind::regex; })) {
    return true;
  }
  if (!definition.sequence) return false;
  // Correlation mappings lie outside the predicate trees, so the node walk does not reach them.
  for (const auto& part : definition.sequence->correlation) {
    for (const auto& mapping : part.mappings) {
      if (mapping.extract == Extractor::Regex) return true;
    }
  }
  return false;
}

int definitionSchemaVersion(const SearchDefinition& definition) {
  // The checks run from the highest version down and the first match decides: record scope
  // together with an archive source gives 4, not 3.
  const bool recordScope = anyPredicateNode(definition, [](const PredicateNode& node) {
    return (node.kind == PredicateKind::text || node.kind == PredicateKind::regex) &&
           node.scope == TextScope::record;
  });
  if (recordScope) return 4;
  if (std::any_of(definition.sources.begin(), definition.sources.end(), needsVersion3)) return 3;
  const bool series = std::any_of(definition.sources.begin(), definition.sources.end(),
                                  [](const SearchSource& source) { return !source.series.empty(); });
  if (series || anyPredicateNode(definition, [](const PredicateNode& node) {
        return node.kind == PredicateKind::number;
      })) {
    return 2;
  }
  return 1;
}

}  // namespace qv
