#pragma once
// The event filter as tools that read event logs take it: "levels", "providers", "eventIds" and "text".
// A refusal is a message for "invalid_arguments".

#include <cstdint>
#include <optional>
#include <string>

#include "eventlog/filter/EventFilter.h"
#include "mcp/args/ToolArguments.h"

namespace qv::mcp::detail {

// Absent: 0 (every level). Otherwise a non-empty array of "critical", "error", "warning", "information",
// "verbose" (lower case, exactly).
Checked<std::uint32_t> parseEventLevels(const Arguments& arguments);

Checked<EventFilter> parseEventFilterArguments(const Arguments& arguments);

}  // namespace qv::mcp::detail
