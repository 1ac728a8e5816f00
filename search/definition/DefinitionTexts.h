#pragma once
// The texts of durations, relative ranges, spans and field operators that drafts, descriptions and the
// command line read and write. The readers give nothing for a text they do not accept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/definition/PredicateNode.h"

namespace qv {

// "10 s", "1.5 s", "500 ms", "2 min", "1h 30m": ticks of a whole number of milliseconds, at most 10 days.
std::optional<std::int64_t> parseDuration(std::u16string_view text);

// "last 15 minutes", "-2h": ticks of 1 second to 400 days.
std::optional<std::int64_t> parseRelativeRange(std::u16string_view text);

// "15 minutes", "1 hour", "90 seconds": the largest unit that divides the span exactly.
std::u16string relativeSpanText(std::int64_t ticks);

// The command line's operator words: "eq", "ne", "contains", "starts-with", "ends-with", "gt", "ge",
// "lt", "le", "exists" (ASCII case ignored).
std::optional<FieldOp> parseFieldOperator(std::u16string_view text);

}  // namespace qv
