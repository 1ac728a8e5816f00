/*
 * Judges whether a plain query has the shape of a field comparison: the condition parser reads it
 * first, then stricter checks narrow what the parser accepted.
 */
#include "search/matchers/TextAsCondition.h"

#include <optional>

#include "formats/extraction/FieldCondition.h"

namespace qv {

bool textReadsAsFieldCondition(const SearchQuery& query) {
  if (query.regex || query.fieldCondition) return false;
  const std::optional<FieldCondition> condition = parseFieldCondition(query.text);
  if (!condition || condition->field.empty() || condition->value.empty()) return false;
  // A field is one name; words before an "=" are a sentence.
  for (const char16_t unit : condition->field)
    if (unit == u' ' || unit == u'\t') return false;
  switch (condition->op) {
    case FieldConditionOp::Equals:
    case FieldConditionOp::NotEquals:
    case FieldConditionOp::Greater:
    case FieldConditionOp::GreaterOrEqual:
    case FieldConditionOp::Less:
    case FieldConditionOp::LessOrEqual:
      return true;
    // Contains, StartsWith, EndsWith and Exists land here, so a text read with one of them stays
    // an ordinary search.
    default:
      return false;
  }
}

}  // namespace qv
