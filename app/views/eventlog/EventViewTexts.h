#pragma once
// The texts an event-log tab paints over its rows: the state badge, the status pill and the text of an
// empty tab.

#include <cstdint>
#include <string>

#include "eventlog/filter/EventFilter.h"
#include "eventlog/rows/EventPauseCounts.h"
#include "eventlog/session/EventLogOptions.h"

namespace qv::app {

// The state's name; "LIVE"; or "PAUSED" with the events that arrived and the held rows that left since.
std::u16string eventBadgeText(EventLogState state, bool paused, const EventPauseCounts& counts);

// The pill at the top: "Loading history" with the session's status, or the status of a troubled state.
std::u16string eventStatusPillText(EventLogState state, const std::u16string& status);

// The text of a tab without rows.
std::u16string eventEmptyViewText(EventLogState state, const std::u16string& status,
                                  const EventFilter& filter);

}  // namespace qv::app
