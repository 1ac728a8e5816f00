#pragma once
// The names of event logs as the tab, the explorer and the properties show them, and how a plain text
// names a log.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sources/descriptor/EventLogSource.h"

namespace qv {

// A saved log's path (see isSavedEventLogPath) names that log; any other text names a channel of this
// computer.
EventLogSource eventSourceFromText(std::u16string_view text);
// A path read as an event log rather than as text: a saved log (".evtx", any case) or a journal file
// (".journal"), with a name before the suffix.
bool isSavedEventLogPath(std::u16string_view path);
// "Saved Event Log · file.evtx" or "systemd journal · channel".
std::u16string eventLogSourceTitle(const EventLogSource& source);
// The host, or "Local Computer".
std::u16string eventComputerName(const EventLogSource& source);
// Application, Security, Setup, System and ForwardedEvents, in any case.
bool isClassicLog(std::u16string_view channel);
// "Admin", "Operational", "Analytic", "Debug", else "Unknown".
std::u16string_view channelTypeName(std::uint32_t type);

struct ChannelTreePath {
  std::vector<std::u16string> groups;
  std::u16string leaf;

  friend bool operator==(const ChannelTreePath&, const ChannelTreePath&) = default;
};
// "Microsoft-Windows-PowerShell/Operational" → Microsoft, Windows, PowerShell / Operational.
ChannelTreePath channelTreePath(std::u16string_view channel);

}  // namespace qv
