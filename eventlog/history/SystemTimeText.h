#pragma once
// The SystemTime attribute of an event's XML: "2024-03-01T10:00:00.1234567Z" (a space may stand for
// the "T"; the fraction is optional, its first seven digits count).

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// UTC ticks, or nothing for a malformed text or a date that does not exist.
std::optional<std::int64_t> parseSystemTime(std::u16string_view text);

}  // namespace qv
