/*
 * Small JSON lookups for the alert readers; a missing member and one of the wrong type both come
 * back as null or empty, so a reader that must tell them apart looks the member up with
 * JsonNode::find first.
 */
#include "alerts/definitions/AlertJson.h"

#include <limits>

#include "core/json/JsonMembers.h"
#include "core/text/find/CharClass.h"

namespace qv {

std::optional<std::uint64_t> digitsNumberOf(const JsonNode* node, std::size_t maxDigits) {
  if (node == nullptr || node->kind != JsonKind::Number || !isDigitsOfLength(node->text, 1, maxDigits)) {
    return std::nullopt;
  }
  // The digit check above has already turned away signs, fractions and exponents.
  return parseWholeNumberText(node->text, std::numeric_limits<std::uint64_t>::max());
}

Checked<void> checkJsonMembers(const JsonNode& object, std::span<const std::u16string_view> allowed,
                               std::u16string_view context) {
  return json::checkObjectMembers(object, allowed, context);
}

const JsonNode* jsonTextMember(const JsonNode& object, std::u16string_view name) {
  const JsonNode* member = JsonNode::find(&object, name);
  return member != nullptr && member->kind == JsonKind::String ? member : nullptr;
}

}  // namespace qv
