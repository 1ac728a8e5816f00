#pragma once
// The events of one log in a time window, read through a channel of its own for the event-log query
// tool: what the read kept, oldest first, and what it could not keep or could not read.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eventlog/channel/IEventChannel.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/range/EventRangeRead.h"

namespace qv {

struct EventQueryResult {
  std::vector<CapturedEvent> events;  // oldest first; messages at most kMaxCapturedMessageUnits
  std::vector<std::u16string> problems;
  std::vector<std::u16string> notes;
  std::u16string readError;      // the log could not be opened or queried
  std::u16string invalidFilter;  // the filter cannot become a query
  bool more = false;             // the window held more than maxEvents events
};

// `channel` is a channel name or a saved log's path. Newest first keeps the maxEvents events nearest `to`;
// oldest first those nearest `from`. Both bounds are inclusive. A cancelled read returns no events.
EventQueryResult readEventWindow(const EventChannelFactory& factory, std::u16string_view channel,
                                 const EventFilter& filter, std::int64_t from, std::int64_t to,
                                 bool newestFirst, std::size_t maxEvents, const std::atomic<bool>* cancel);

}  // namespace qv
