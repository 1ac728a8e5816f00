#pragma once
// May an AI client read this event-log channel: it is open in a tab of the window, or an Event Log rule
// of the user's AI access rules allows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

struct EventLogAccess {
  std::u16string channel;
  std::u16string rootId;         // the allowing rule; empty when readable because it is open
  std::uint32_t documentId = 0;  // the open event-log document of the channel, 0 when none

  EventLogAccess() = default;
  EventLogAccess(EventLogAccess&&) noexcept = default;
  EventLogAccess& operator=(EventLogAccess&&) noexcept = default;
  EventLogAccess(const EventLogAccess&) = default;
  EventLogAccess& operator=(const EventLogAccess&) = default;
};

// A refusal leaves its category, message and details in `error`.
std::optional<EventLogAccess> checkEventLogAccess(const InvestigationEnvironment& environment,
                                                  const Workspace* workspace, std::u16string_view channel,
                                                  ToolFailure& error);

}  // namespace qv::mcp::detail
