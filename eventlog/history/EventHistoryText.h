#pragma once
// The text form of an event history, read and written by the command line and the requests between
// processes. The reader answers nothing on a malformed text; its callers add their own message.

#include <optional>
#include <string>
#include <string_view>

#include "eventlog/history/EventHistory.h"

namespace qv {

std::optional<EventHistorySpec> parseEventHistory(std::u16string_view text);
std::u16string eventHistoryText(const EventHistorySpec& history);
// The history a document reads for the asked history at `nowUtc` (UTC ticks): "since-ago" counts back from
// it, "since-date" starts at that local midnight.
EventHistory resolveEventLogStart(const EventHistorySpec& asked, std::int64_t nowUtc);

}  // namespace qv
