#pragma once
// The small texts that descriptions of searches are built from: signs, field conditions, times, the
// last part of a path and counted words.

#include <cstdint>
#include <string>
#include <string_view>

#include "search/definition/PredicateNode.h"

namespace qv {

// ">", ">=", "<", "<=", "=", "!="; ">" for a value outside the six.
std::u16string_view comparisonText(CompareOp op);

// "level = ERROR", "user exists", "sc-status >= 500": the name, then the operator and the value it takes.
std::u16string operatorText(const FieldCondition& condition);

// Local wall-clock ticks, not converted, as "2026-10-06 10:00" (zero milliseconds and then zero
// seconds dropped) or "2026-10-06 10:00:30".
std::u16string shortLocalTime(std::int64_t ticks);

// The last component after trailing slashes and backslashes are removed; the whole path without one.
std::u16string_view lastPathPart(std::u16string_view path);

// "1 sequence", "1,200 sequences".
std::u16string countText(std::uint64_t count, std::u16string_view singular, std::u16string_view plural);

}  // namespace qv
