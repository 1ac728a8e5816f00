#include "search/sequence/TimeWindowSet.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Merges every window into the one before it when the gap between them is at most `maxGap` ticks
// (1 merges touching windows). The windows are sorted by start.
std::vector<TickWindow> mergeWindowGaps(const std::vector<TickWindow>& sorted, std::uint64_t maxGap) {
  std::vector<TickWindow> merged;
  merged.reserve(sorted.size());
  for (const TickWindow& window : sorted) {
    if (!merged.empty() &&
        (window.from <= merged.back().to ||
         static_cast<std::uint64_t>(window.from) - static_cast<std::uint64_t>(merged.back().to) <= maxGap)) {
      merged.back().to = std::max(merged.back().to, window.to);
    } else {
      merged.push_back(window);
    }
  }
  return merged;
}

std::vector<TickWindow> localWindowsOf(const std::vector<TickWindow>& utc, const UtcToLocal& toLocal) {
  if (!toLocal) return utc;
  std::vector<TickWindow> local;
  local.reserve(utc.size());
  for (const TickWindow& window : utc) {
    const std::optional<std::int64_t> from = toLocal(window.from);
    const std::optional<std::int64_t> to = toLocal(window.to);
    if (!from || !to) {
      local.push_back(
          {window.from - TimeWindowSet::kUnknownOffsetTicks, window.to + TimeWindowSet::kUnknownOffsetTicks});
      continue;
    }
    // A change of the zone's offset inside the window (daylight saving time) widens it by the change.
    const std::int64_t shift = std::llabs((*to - window.to) - (*from - window.from));
    local.push_back({*from - shift, *to + shift});
  }
  return TimeWindowSet::normalize(std::move(local));
}

}  // namespace

TimeWindowSet::TimeWindowSet(std::vector<TickWindow> utcWindows, const UtcToLocal& toLocal)
    : utcWindows_(normalize(std::move(utcWindows))), localWindows_(localWindowsOf(utcWindows_, toLocal)) {}

std::vector<TickWindow> TimeWindowSet::normalize(std::vector<TickWindow> windows) {
  std::sort(windows.begin(), windows.end(),
            [](const TickWindow& a, const TickWindow& b) { return a.from < b.from; });
  std::vector<TickWindow> merged = mergeWindowGaps(windows, 1);
  if (merged.size() <= kMaxWindows) return merged;
  std::vector<std::uint64_t> gaps;
  gaps.reserve(merged.size() - 1);
  for (std::size_t i = 1; i < merged.size(); ++i) {
    gaps.push_back(static_cast<std::uint64_t>(merged[i].from) - static_cast<std::uint64_t>(merged[i - 1].to));
  }
  // Closing the (count - kMaxWindows) smallest gaps leaves kMaxWindows windows; equal gaps may close too.
  const auto nth = gaps.begin() + static_cast<std::ptrdiff_t>(merged.size() - kMaxWindows - 1);
  std::nth_element(gaps.begin(), nth, gaps.end());
  return mergeWindowGaps(merged, *nth);
}

bool TimeWindowSet::contains(const RecordTime& time) const {
  return meets(time.kind, time.ticks, time.ticks);
}

bool TimeWindowSet::meets(TimeKind kind, std::int64_t from, std::int64_t to) const {
  const std::vector<TickWindow>* windows = nullptr;
  if (kind == TimeKind::instant) windows = &utcWindows_;
  if (kind == TimeKind::local) windows = &localWindows_;
  if (!windows) return false;
  // The first window that does not end before `from`: it meets the span unless it starts after `to`.
  const auto at =
      std::lower_bound(windows->begin(), windows->end(), from,
                       [](const TickWindow& window, std::int64_t ticks) { return window.to < ticks; });
  return at != windows->end() && at->from <= to;
}

}  // namespace qv
