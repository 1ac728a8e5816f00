/*
 * Keeps a search's time windows as two sorted lists without overlaps, UTC and local, and tests a
 * block's time ranges against them. The constructor does the sorting and joining once; the binary
 * search in each later test relies on it.
 */
#include "documents/timeindex/TimeWindowSet.h"

#include <algorithm>

namespace qv {

namespace {

std::vector<TimeWindow> normalized(std::vector<TimeWindow> windows) {
  std::erase_if(windows, [](const TimeWindow& w) { return w.end < w.begin; });
  std::sort(windows.begin(), windows.end(),
            [](const TimeWindow& a, const TimeWindow& b) { return a.begin < b.begin; });
  std::vector<TimeWindow> out;
  for (const auto& w : windows) {
    // Both ends are inclusive, so windows sharing a bound join: [1,5], [3,4], [5,9] become [1,9],
    // while [10,12] after it stays apart.
    if (!out.empty() && w.begin <= out.back().end) {
      out.back().end = std::max(out.back().end, w.end);
    } else {
      out.push_back(w);
    }
  }
  return out;
}

// Binary search for the first window ending at or after `lo`; it overlaps when it begins by `hi`.
bool overlaps(const std::vector<TimeWindow>& windows, std::int64_t lo, std::int64_t hi) {
  // Sorted windows without overlaps also have ascending ends, which this search by end needs.
  const auto it = std::lower_bound(windows.begin(), windows.end(), lo,
                                   [](const TimeWindow& w, std::int64_t t) { return w.end < t; });
  return it != windows.end() && it->begin <= hi;
}

}  // namespace

TimeWindowSet::TimeWindowSet(std::vector<TimeWindow> utc, std::vector<TimeWindow> local)
    : utc_(normalized(std::move(utc))), local_(normalized(std::move(local))) {}

bool TimeWindowSet::meets(const TimeIndexBlock& block) const {
  if (block.countUtc != 0 && overlaps(utc_, block.minUtc, block.maxUtc)) return true;
  return block.countLocal != 0 && overlaps(local_, block.minLocal, block.maxLocal);
}

}  // namespace qv
