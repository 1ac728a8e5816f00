#pragma once
// The one-line activity text of a traced tool call, as the AI Investigation Activity list shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/json/JsonNode.h"

namespace qv {
struct TraceEvent;
}

namespace qv::mcp {

// Computed from the event as the family describers left it and the call's parsed arguments, by the
// tool's registration; a tool not in the table gets its area's text.
std::u16string describeToolActivity(std::u16string_view tool, const TraceEvent& event,
                                    const std::optional<JsonNode>& arguments);

// The activity kind of each tool by its name (exact, case included); a name not in it is of the kind
// "other".
const std::unordered_map<std::string_view, std::uint8_t>& toolActivityKind();

}  // namespace qv::mcp
