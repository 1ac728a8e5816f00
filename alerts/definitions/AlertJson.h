#pragma once
// Small readers shared by the alert file and its capture policy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"

namespace qv {

// A JSON number token of 1 to `maxDigits` digits (no sign, fraction or exponent), and its value.
std::optional<std::uint64_t> digitsNumberOf(const JsonNode* node, std::size_t maxDigits);

// Refused with the message for the first member of `object` that is not in `allowed` or repeats an
// earlier name, examined in file order.
Checked<void> checkJsonMembers(const JsonNode& object, std::span<const std::u16string_view> allowed,
                               std::u16string_view context);

// The member `name` of `object` when it is a string; null otherwise.
const JsonNode* jsonTextMember(const JsonNode& object, std::u16string_view name);

}  // namespace qv
