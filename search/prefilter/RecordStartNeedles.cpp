#include "search/prefilter/RecordStartNeedles.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "search/matchers/AsciiCommonness.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/prefilter/RegexRequiredLiterals.h"

namespace qv {

namespace {

using StartNode = CompiledPredicate::Node;

// Lower-casing without case maps U+0130 to "i" and the Kelvin sign to "k": a value with either letter
// may be met by text whose bytes do not hold it.
bool foldsOnlyFromAscii(std::u16string_view value) {
  for (char16_t c : value) {
    const char16_t lower = lowerAsciiLetter(c);
    if (lower == u'i' || lower == u'k') return false;
  }
  return true;
}

// The value a field condition's field must contain, as it must appear in the line's bytes.
std::optional<Needle> startNeedleOf(const StartNode& node) {
  const FieldCondition& condition = node.condition;
  const bool containsValue =
      condition.op == FieldConditionOp::Equals || condition.op == FieldConditionOp::Contains ||
      condition.op == FieldConditionOp::StartsWith || condition.op == FieldConditionOp::EndsWith;
  if (!containsValue || condition.value.empty() || !isAsciiText(condition.value)) return std::nullopt;
  if (!condition.matchCase && !foldsOnlyFromAscii(condition.value)) return std::nullopt;
  const std::string bytes = toUtf8(condition.value);
  return Needle({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, !condition.matchCase);
}

// The top-level conditions of a predicate whose root is an all group or a single condition.
std::span<const StartNode> needleConditionsOf(const StartNode& root) {
  return root.kind == PredicateKind::all ? std::span<const StartNode>(root.children)
                                         : std::span<const StartNode>(&root, 1);
}

// A text as its matcher finds it in a line's bytes: an ASCII text without case is matched by ASCII letters
// only, so every line it matches holds its bytes in some case.
std::optional<Needle> lineNeedleOf(std::u16string_view text, bool matchCase) {
  if (text.empty() || !isAsciiText(text)) return std::nullopt;
  const std::string bytes = toUtf8(text);
  return Needle({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, !matchCase);
}

}  // namespace

bool onlyFieldConditions(const CompiledPredicate& predicate) {
  if (!predicate.root) return false;
  const std::span<const StartNode> conditions = needleConditionsOf(*predicate.root);
  return !conditions.empty() && std::all_of(conditions.begin(), conditions.end(), [](const StartNode& node) {
    return node.kind == PredicateKind::field;
  });
}

std::vector<Needle> recordStartNeedles(const CompiledPredicate& predicate, const FormatContext& format) {
  std::vector<Needle> needles;
  // Every field of an application log's first line is a slice of it, with no second text. Another kind
  // of condition may count failures or undated records on lines a needle would skip.
  if (format.kind != kFormatAppLog || !onlyFieldConditions(predicate)) return needles;
  for (const StartNode& node : needleConditionsOf(*predicate.root)) {
    if (auto needle = startNeedleOf(node)) needles.push_back(std::move(*needle));
  }
  return needles;
}

std::vector<Needle> lineNeedles(const CompiledPredicate& predicate) {
  std::vector<Needle> needles;
  if (!predicate.root || predicate.timeCount > 0 || predicate.hasWindow) return needles;
  const std::span<const StartNode> conditions = needleConditionsOf(*predicate.root);
  for (const StartNode& node : conditions) {
    const bool lineText = node.kind == PredicateKind::text && !node.recordScope;
    if (!lineText && node.kind != PredicateKind::field) return {};
  }
  for (const StartNode& node : conditions) {
    if (node.kind != PredicateKind::text) continue;
    if (auto needle = lineNeedleOf(node.literal, node.literalMatchCase))
      needles.push_back(std::move(*needle));
  }
  return needles;
}

std::vector<Needle> lineNeedles(const SearchQuery& query) {
  std::vector<Needle> needles;
  if (query.fieldCondition) return needles;
  if (query.regex) {
    // Only a case-sensitive expression's literals stand as they are in every line it matches.
    if (!query.matchCase) return needles;
    for (const std::u16string& piece : regexRequiredLiterals(query.text)) {
      if (auto needle = lineNeedleOf(piece, true)) needles.push_back(std::move(*needle));
    }
    return needles;
  }
  if (auto needle = lineNeedleOf(query.text, query.matchCase)) needles.push_back(std::move(*needle));
  return needles;
}

}  // namespace qv
