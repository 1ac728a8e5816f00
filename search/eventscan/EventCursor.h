#pragma once
// The walking state over an event-log tab's window, shared by the event scan and the find of the event
// view: where the walk stands, its bounds and what it met on the way (gaps, events that left the window
// before it reached them, events searched without their message). The window may lose its oldest rows
// and gain new ones between calls; the walk never goes past the end it saw when it started.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "eventlog/rows/EventRowsShared.h"
#include "search/eventscan/EventDecision.h"

namespace qv {

struct EventCursor {
  static constexpr std::size_t kMaxWantedMessages = 128;
  static constexpr std::uint64_t kMaxRowsForWanted = 4'096;

  using RowFilter = std::function<bool(const EventRow&)>;
  using Decider =
      std::function<EventDecision(const EventRow&, std::u16string_view provider, bool messageMissing)>;

  bool backward = false;
  bool wrap = false;  // after the end, walk once more from the other end up to the start
  std::int32_t wrapped = 0;
  std::uint64_t startIndex = 0;
  std::uint64_t endAtStart = 0;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::uint64_t examined = 0;  // events and markers stepped over
  std::uint64_t searchedWithoutMessage = 0;
  std::uint64_t gaps = 0;
  std::int64_t lastGap = -1;
  std::uint64_t lost = 0;
  std::uint64_t firstAtStart = 0;
  RowFilter gapFilter;         // counts a gap marker only when it accepts it
  bool giveUpWaiting = false;  // pending messages are no longer waited for
  bool skipOnComplexityLimit = false;
  RowFilter rowFilter;  // a refused row is stepped over
  Decider decider;

  // Sets the walk up from `startIndex` (clamped to the window) and clears what earlier walks counted.
  void start(const EventRowsShared& window, std::uint64_t startIndex, bool backward, bool wrap);

  // Fills `wanted` with the record ids of up to 128 events with pending messages from the current event
  // on, in the walk's direction and within its bounds, looking at no more than 4,096 rows.
  void wantMessages(const EventRowsShared& window, std::vector<std::uint64_t>& wanted) const;
};

}  // namespace qv
