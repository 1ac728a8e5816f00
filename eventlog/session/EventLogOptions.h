#pragma once
// What an event-log document asks of its session, and the state the session reports.

#include <cstdint>

#include "eventlog/filter/EventFilter.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/rows/EventRowsShared.h"

namespace qv {

struct EventLogOptions {
  EventHistory history;  // the newest 1,000 events
  EventFilter filter;
  bool monitoring = true;                        // follow new events LIVE; off for a saved log
  std::uint64_t maxRows = kDefaultEventMaxRows;  // also the reader's cap on pending messages
  std::uint64_t maxBytes = kDefaultEventMaxBytes;
  std::uint64_t messageBudget = 2'000;  // messages formatted in the background without being asked
  std::uint32_t skipAheadMs = 10'000;   // how far LIVE may fall behind, and for how long, before it skips

  friend bool operator==(const EventLogOptions&, const EventLogOptions&) = default;
};

enum class EventLogState : std::uint8_t {
  Opening = 0,
  LoadingHistory = 1,
  Live = 2,
  Stopped = 3,
  History = 4,  // no LIVE part: a saved log, or a channel Windows does not deliver LIVE
  Reconnecting = 5,
  AccessDenied = 6,
  Error = 7,
};

}  // namespace qv
