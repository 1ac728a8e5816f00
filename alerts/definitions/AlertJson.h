#pragma once
// Small readers shared by the alert file and its capture policy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json/JsonNode.h"

namespace qv {

// 1 to `maxDigits` characters, all of them 0-9.
bool isDigitsUpTo(std::u16string_view text, std::size_t maxDigits);

// A JSON number token of 1 to `maxDigits` digits (no sign, fraction or exponent), and its value.
std::optional<std::uint64_t> digitsNumberOf(const JsonNode* node, std::size_t maxDigits);

// The member `name` of `object` when it is a string; null otherwise.
const JsonNode* jsonTextMember(const JsonNode& object, std::u16string_view name);

}  // namespace qv
