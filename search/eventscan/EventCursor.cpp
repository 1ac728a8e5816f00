/*
 * Sets the bounds of a walk over an event window and looks ahead along it for messages still to be
 * rendered.
 */
#include "search/eventscan/EventCursor.h"

#include <algorithm>

namespace qv {

void EventCursor::start(const EventRowsShared& window, std::uint64_t from, bool walkBackward, bool walkWrap) {
  backward = walkBackward;
  wrap = walkWrap;
  wrapped = 0;
  examined = 0;
  searchedWithoutMessage = 0;
  gaps = 0;
  lastGap = -1;
  lost = 0;
  firstAtStart = window.firstSequence();
  endAtStart = window.nextSequence();
  startIndex = std::clamp(from, firstAtStart, endAtStart);
  // With a window of [100, 200) and a start at 150, forward covers [150, 200) and backward [100,
  // 150), 50 rows each; with wrap the total is 100.
  if (backward) {
    low = firstAtStart;
    high = startIndex;
  } else {
    low = startIndex;
    high = endAtStart;
  }
  current = startIndex;
  total = wrap ? endAtStart - firstAtStart : high - low;
}

void EventCursor::wantMessages(const EventRowsShared& window, std::vector<std::uint64_t>& wanted) const {
  wanted.clear();
  const std::uint64_t first = window.firstSequence();
  std::uint64_t looked = 0;
  auto consider = [&](std::uint64_t index) {
    // Both loops keep the index inside the present window, so slotOf has a value to dereference.
    const EventRow& row = window.row(*window.slotOf(index));
    if (row.isEvent() && row.messagePending()) wanted.push_back(row.recordId);
    ++looked;
    return wanted.size() < kMaxWantedMessages && looked < kMaxRowsForWanted;
  };
  if (backward) {
    const std::uint64_t floor = std::max(low, first);
    for (std::uint64_t index = std::min(current, window.nextSequence()); index > floor;) {
      // Walking backward, `current` is one past the next row, so step down first.
      if (!consider(--index)) break;
    }
  } else {
    const std::uint64_t stop = std::min(high, window.nextSequence());
    for (std::uint64_t index = std::max(current, first); index < stop; ++index) {
      if (!consider(index)) break;
    }
  }
}

}  // namespace qv
