#pragma once
// One tool as its own file registers it: the row tools/list shows, the handler that answers it, and how
// an AI client's investigation records and names its calls. initToolTable gathers the registrations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/json/JsonNode.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/ToolRows.h"

namespace qv {
class Workspace;
struct TraceEvent;
}  // namespace qv

namespace qv::mcp {

struct InvestigationEnvironment;

using ToolHandler = ToolStart (*)(std::string_view arguments, const InvestigationEnvironment& environment,
                                  Workspace* workspace);

// The one-line text the AI Investigation Activity list shows for a call, from the event as the family's
// describer left it and the call's parsed arguments.
using ToolActivityText = std::u16string (*)(std::u16string_view tool, const TraceEvent& event,
                                            const std::optional<JsonNode>& arguments);

// Which describer adds a call's facts to its trace event.
enum class ToolTraceFamily : std::uint8_t {
  None,  // the event keeps the call's raw arguments
  Search,
  SearchRead,
  SearchCancel,
  SearchPin,
  Aggregate,
  Record,
  Hash,
  ProcessSample,
  MonitoringStart,
  MonitoringStop,
  EventLog,
  Metric,
  Occurrence,
  AlertRead,
  Activations,
  Knowledge,
  Files,
  Configuration,
  Sources,
  Jobs,
  Investigation,
  EvidenceSave,
  EvidenceRead,
};

// The handler of a tool that answers at once, with the workspace or without it.
template <auto Handler>
ToolStart toolHandler(std::string_view arguments, const InvestigationEnvironment& environment,
                      Workspace* workspace) {
  if constexpr (std::is_invocable_v<decltype(Handler), std::string_view, const InvestigationEnvironment&,
                                    Workspace*>)
    return ToolStart(Handler(arguments, environment, workspace));
  else
    return ToolStart(Handler(arguments, environment));
}

struct ToolRegistration {
  ToolSpec row;
  ToolHandler handler = nullptr;
  ToolTraceFamily trace = ToolTraceFamily::None;
  ToolActivityText activity = nullptr;
};

// Fills the table from the registrations, in listing order; once, whichever thread asks first. After it
// the table never changes, so any thread reads it without a lock.
void initToolTable();

// The registrations in listing order.
std::span<const ToolRegistration* const> toolRegistrations();
// Exact, case-sensitive; null when no tool has that name.
const ToolRegistration* findToolRegistration(std::string_view name);

// The activity text most tools have: the area's name and the tool's name without "varnek_".
std::u16string areaActivityText(std::u16string_view tool, const TraceEvent& event,
                                const std::optional<JsonNode>& arguments);

}  // namespace qv::mcp
