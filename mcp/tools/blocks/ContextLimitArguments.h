#pragma once
// The three record limits a tool's arguments choose, each with its own default and maximum.

#include <optional>
#include <string>

#include "mcp/args/ToolArguments.h"
#include "mcp/tools/blocks/RecordWriters.h"

namespace qv::mcp::detail {

// "maxTextBytes" 0 to its maximum, "maxFields" 0 to its maximum, "maxFieldBytes" 64 to its maximum;
// the first bad one sets `error`.
Checked<ContextLimits> readContextLimits(const Arguments& arguments, const ContextLimits& defaults,
                                         const ContextLimits& maxima);

}  // namespace qv::mcp::detail
