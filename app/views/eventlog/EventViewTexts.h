#pragma once
// The texts an event-log tab paints over its rows: the state badge, the status pill and the text of an
// empty tab.

#include <cstdint>
#include <string>

#include "eventlog/filter/EventFilter.h"
#include "eventlog/session/EventLogOptions.h"

namespace qv::app {

// What the badge counts while a LIVE tab is paused: the store's total and held rows now, and the
// total and the first held sequence when the tab paused (all ones: unknown).
struct EventPauseCounts {
  std::uint64_t total = 0;
  std::uint64_t held = 0;
  std::uint64_t receivedAtPause = 0;
  std::uint64_t evictedAtPause = ~std::uint64_t{0};
};

// The state's name; "LIVE"; or "PAUSED" with the events that arrived and the held rows that left since.
std::u16string eventBadgeText(EventLogState state, bool paused, const EventPauseCounts& counts);

// The pill at the top: "Loading history" with the session's status, or the status of a troubled state.
std::u16string eventStatusPillText(EventLogState state, const std::u16string& status);

// The text of a tab without rows.
std::u16string eventEmptyViewText(EventLogState state, const std::u16string& status,
                                  const EventFilter& filter);

}  // namespace qv::app
