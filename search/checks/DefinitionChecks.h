#pragma once
// Whether a definition may run: the first problem, as a sentence for people prefixed with its place,
// and the place itself (source, path of child indexes, step, window, correlation part) for an editor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "search/definition/DefinitionProblem.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

// The state of one predicate check. `nodeCount` may start above 0 when several trees share one limit.
struct PredicateChecker {
  explicit PredicateChecker(const SearchDefinition& checked) : definition(checked) {}

  const SearchDefinition& definition;
  std::uint64_t nodeCount = 0;
  std::uint64_t conditionNumber = 0;  // conditions visited, groups not counted; shown in messages
  std::vector<std::uint16_t> path;    // child indexes from the tree's root to the visited node
  std::u16string prefix;              // "", "Every step, " or "Step {}, "
  std::int32_t step = -1;
  std::uint64_t nodeLimit = kMaxPredicateNodes;
  std::optional<DefinitionProblem> problem;
};

// Empty when the definition may run. Checks stop at the first problem, so a person fixes one thing at
// a time.
std::optional<DefinitionProblem> validateDefinition(const SearchDefinition& definition);

// Metric sources and metric conditions stand apart from log records and from sequences.
std::optional<DefinitionProblem> validateMetricFamily(const SearchDefinition& definition);

// For a definition with a sequence: its steps, their windows and the correlation key.
std::optional<DefinitionProblem> validateSequence(const SearchDefinition& definition);

// Checks `node` at `depth` (0 for a root); the problem, if any, is left in the checker.
void validatePredicate(PredicateChecker& checker, const PredicateNode& node, std::size_t depth);

// One mapping of a correlation part; `step` -1 when one mapping serves every step.
std::optional<DefinitionProblem> checkCorrelationMapping(const FieldExtraction& mapping,
                                                         std::u16string_view prefix, std::int32_t key,
                                                         std::int32_t step);

// Every reason why the definition of an alert cannot run live, empty when it can. The alert's own
// evidence capture policy is checked by the alerts; its refusal, if any, comes last.
std::vector<std::u16string> liveAlertProblems(const SearchDefinition& definition,
                                              const Checked<void>& capturePolicy = {});

}  // namespace qv
