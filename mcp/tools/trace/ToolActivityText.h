#pragma once
// The one-line activity text of a traced tool call, as the AI Investigation Activity list shows it.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonNode.h"

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

// Computed from the event as the family describers left it and the call's parsed arguments.
std::u16string describeToolActivity(std::u16string_view tool, const TraceEvent& event,
                                    const std::optional<JsonNode>& arguments);

}  // namespace qv::mcp
