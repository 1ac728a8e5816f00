/*
 * Turns a traced call into its one-line activity text and maps tool names to their activity kinds.
 * A tool found in the registration table supplies its own text function; one that isn't falls back
 * to its area's name and its own short name.
 */
#include "mcp/tools/trace/ToolActivityText.h"

#include "ai/trace/TraceRecords.h"
#include "core/text/utf/Utf.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp {

namespace {

constexpr std::u16string_view kToolPrefix = u"varnek_";

}  // namespace

std::u16string areaActivityText(std::u16string_view tool, const TraceEvent& event,
                                const std::optional<JsonNode>&) {
  // Only a leading prefix is cut: "varnek_get_search" becomes "get_search", and other names stay
  // whole.
  const std::u16string_view name = tool.starts_with(kToolPrefix) ? tool.substr(kToolPrefix.size()) : tool;
  return std::u16string(activityAreaName(static_cast<std::size_t>(event.operation))) + u": " +
         std::u16string(name);
}

std::u16string describeToolActivity(std::u16string_view tool, const TraceEvent& event,
                                    const std::optional<JsonNode>& arguments) {
  const ToolRegistration* registration = findToolRegistration(utf16ToUtf8(tool));
  if (registration == nullptr) return areaActivityText(tool, event, arguments);
  return registration->activity(tool, event, arguments);
}

const std::unordered_map<std::string_view, std::uint8_t>& toolActivityKind() {
  // Built once, on first use; a static's initialisation is safe against a concurrent first use.
  static const std::unordered_map<std::string_view, std::uint8_t> kinds = [] {
    std::unordered_map<std::string_view, std::uint8_t> made;
    // The keys are views of the table's names, which must outlive this map. For a repeated name,
    // emplace keeps the first area.
    for (const ToolSpec& tool : toolTable()) made.emplace(tool.name, tool.area);
    return made;
  }();
  return kinds;
}

}  // namespace qv::mcp
