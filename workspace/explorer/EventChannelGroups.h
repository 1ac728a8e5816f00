#pragma once
// How the Explorer groups event-log channels under "Other Logs": a provider part
// "Microsoft-Windows-PowerShell" gives the groups Microsoft > Windows > PowerShell, and the part after
// the first "/" is the log's name.

#include <string>
#include <string_view>
#include <vector>

#include "eventlog/journal/EventChannels.h"

namespace qv {

struct ChannelPlace {
  std::vector<std::u16string> groups;
  std::u16string logName;
};

ChannelPlace splitChannelName(std::u16string_view name);
// Classic logs and Admin, Operational or unreadable-configuration channels; Analytic and Debug ones
// only on request.
bool isChannelShownByDefault(const EventChannelInfo& channel);
// Whether the name is one of the five classic logs, case ignored.
bool isClassicChannelName(std::u16string_view name);

}  // namespace qv
