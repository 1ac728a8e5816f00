#include "search/prefilter/CustomFieldNeedle.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "search/matchers/AsciiCommonness.h"

namespace qv {

namespace {

bool keepsValueInLine(FieldConditionOp op) {
  return op == FieldConditionOp::Equals || op == FieldConditionOp::Contains ||
         op == FieldConditionOp::StartsWith || op == FieldConditionOp::EndsWith;
}

// One pattern over each single line, and nothing that derives values from other values.
bool readsFieldsFromTheLine(const FormatDefinition& definition) {
  return definition.framing.kind == FramingKind::Line && !definition.envelope.empty() &&
         definition.recordTypes.empty() && definition.nested.empty();
}

// A record finds a condition's field by its name, else by the role the name stands for.
bool namesField(const FieldDefinition& field, std::u16string_view name) {
  if (sameWordNoCase(field.id, name)) return true;
  const auto role = parseSemanticRole(name);
  return role && field.role == *role;
}

// Ignoring case, a field's text is compared through the simple lower-case mapping, under which U+0130
// reads as 'i' and U+212A as 'k': only the ASCII letters other than those two match their bytes in either
// case. The longest stretch of the value without them is what a matching line must hold.
std::u16string_view longestFoldSafePart(std::u16string_view value) {
  std::u16string_view best;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const bool cut =
        i == value.size() || value[i] == u'i' || value[i] == u'I' || value[i] == u'k' || value[i] == u'K';
    if (!cut) continue;
    if (i - start > best.size()) best = value.substr(start, i - start);
    start = i + 1;
  }
  return best;
}

}  // namespace

std::optional<Needle> customFieldNeedle(const CompiledPredicate::Node& node, const FormatContext& format) {
  const FieldCondition& condition = node.condition;
  if (node.kind != PredicateKind::field || format.kind != kFormatCustom || !format.customFormat)
    return std::nullopt;
  if (!keepsValueInLine(condition.op) || condition.value.empty() || !isAsciiText(condition.value) ||
      !isAsciiText(condition.field)) {
    return std::nullopt;
  }
  const FormatDefinition& definition = format.customFormat->definition;
  if (!readsFieldsFromTheLine(definition)) return std::nullopt;
  const bool mapped = std::any_of(
      definition.fields.begin(), definition.fields.end(),
      [&](const FieldDefinition& f) { return namesField(f, condition.field) && !f.values.empty(); });
  if (mapped) return std::nullopt;
  const std::u16string_view literal =
      condition.matchCase ? std::u16string_view(condition.value) : longestFoldSafePart(condition.value);
  if (literal.empty()) return std::nullopt;
  const std::string bytes = toUtf8(literal);
  return Needle({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, !condition.matchCase);
}

}  // namespace qv
