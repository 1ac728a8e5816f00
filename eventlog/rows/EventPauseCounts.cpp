/*
 * Works out from a tab's counters how many rows held at the pause are gone.
 */
#include "eventlog/rows/EventPauseCounts.h"

#include <algorithm>

namespace qv {

std::uint64_t eventLogRowsDroppedSincePause(const EventPauseCounts& counts) {
  if (counts.evictedAtPause == ~std::uint64_t{0}) return 0;
  const std::uint64_t dropped = counts.total - counts.held;
  // Held 100 to 149 then, first held now 120: min(150, 120) - 100 = 20.
  const std::uint64_t end = std::min(counts.receivedAtPause, dropped);
  return end > counts.evictedAtPause ? end - counts.evictedAtPause : 0;
}

}  // namespace qv
