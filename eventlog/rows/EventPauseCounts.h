#pragma once
// What a paused event-log tab counts: the rows of its document now, and where they stood at the pause.

#include <cstdint>

namespace qv {

// The document's total and held rows now, and the total and the first held sequence when the tab
// paused (all ones: no pause mark).
struct EventPauseCounts {
  std::uint64_t total = 0;
  std::uint64_t held = 0;
  std::uint64_t receivedAtPause = 0;
  std::uint64_t evictedAtPause = ~std::uint64_t{0};
};

// The rows the tab held at its pause that the document has dropped since; rows that arrived after the
// pause and were dropped again are not counted. 0 without a pause mark.
std::uint64_t eventLogRowsDroppedSincePause(const EventPauseCounts& counts);

}  // namespace qv
