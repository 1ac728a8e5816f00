#pragma once
// Between a search definition and the draft the builder edits. A draft back to a definition reads every
// typed text and reports the first problem with its place, so the builder can point at the row.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "search/definition/DefinitionProblem.h"
#include "search/drafts/SearchDraft.h"

namespace qv {

// Field conditions typed as one line.
inline constexpr std::u16string_view kEmptyFieldConditionReason =
    u"type a field condition (level = ERROR, sc-status >= 500, user exists)";
inline constexpr std::u16string_view kUnreadableFieldConditionReason =
    u"not a field condition - a field, an operator and a value (level = ERROR, sc-status >= 500, user "
    u"exists)";
inline constexpr std::u16string_view kRelativeFromWithToReason = u"a relative From (last ...) has no To";
inline constexpr std::u16string_view kMetricConditionReason =
    u"a metric condition is edited in the alert editor, not in Advanced Search";

// The state of converting one tree of a draft: its numbering, the place being converted and the first
// problem found (later ones never replace it).
struct DraftConversion {
  std::int64_t today = 0;        // local midnight, for times of day
  std::u16string prefix;         // "Condition", "Every step, condition" or "Step {}, condition"
  std::int32_t step = -1;        // the step whose tree is converted; -1 outside steps
  std::uint64_t conditions = 0;  // conditions converted so far (groups not counted)
  DraftPath path;                // of the node being converted, from the tree's root
  std::optional<DefinitionProblem> problem;
};

SearchDraft draftOf(const SearchDefinition& definition);

// A definition, or the first problem of the draft (or of the checks the definition then goes through).
std::variant<SearchDefinition, DefinitionProblem> definitionOf(const SearchDraft& draft, std::int64_t today);

DraftCondition conditionOfPredicate(const PredicateNode& node);

// Converts `condition` and its subtree at `conversion.path`; a problem is left in `conversion`.
PredicateNode predicateOfCondition(DraftConversion& conversion, const DraftCondition& condition);

// A step's Earliest or Latest delay (`fieldName`); an unreadable text gives 0 and, when no problem was
// found yet, the step's delay problem.
std::int64_t parseStepDelay(std::u16string_view text, std::u16string_view fieldName, std::int32_t step,
                            std::optional<DefinitionProblem>& problem);

}  // namespace qv
