#pragma once
// May an AI client read this event-log channel: it is open in a tab of the window, or an Event Log rule
// of the user's AI access rules allows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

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
                                                  ToolError& error);

// The first event-log tab reading the saved log at exactly this path; 0 when none.
std::uint32_t openSavedLogDocument(const Workspace& workspace, std::u16string_view path);

// Whether the "channel" an AI client gave names a saved log or a folder of journal files by its path: an
// absolute or relative path, or a saved log's name. A name with a "/" is a channel's only where a tab shows
// that channel or a rule names it; nothing on the disk is looked at for it before the file rules allow it.
bool namesEventLogPath(const InvestigationEnvironment& environment, const Workspace* workspace,
                       std::u16string_view named);

// A saved log (an .evtx or a journal file) named by its absolute path: readable when a tab shows it, else
// when the file rules allow it (the access's channel is then the canonical path). Never a channel.
std::variant<EventLogAccess, ToolOutcome> checkSavedEventLogAccess(
    const InvestigationEnvironment& environment, const Workspace* workspace, std::u16string_view path);

}  // namespace qv::mcp::detail
