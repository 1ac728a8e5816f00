#pragma once
// The times near the items of one step of a sequence search, where the next step's items may lie: the
// scans of that step pass over records outside the set. Immutable once built; shared by the scans.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/time/TimeValue.h"

namespace qv {

// [from, to] in ticks, both ends inclusive.
struct TickWindow {
  std::int64_t from = 0;
  std::int64_t to = 0;

  friend bool operator==(const TickWindow&, const TickWindow&) = default;
};

// UTC ticks to the local wall-clock ticks of the same moment; nothing when it cannot be converted.
using UtcToLocal = std::function<std::optional<std::int64_t>(std::int64_t)>;

class TimeWindowSet {
 public:
  static constexpr std::size_t kMaxWindows = 65'536;
  // How far a window is widened for local times when the zone cannot say its offset: 14 hours.
  static constexpr std::int64_t kUnknownOffsetTicks = 504'000'000'000;

  // Without a converter the local windows are the UTC ones.
  TimeWindowSet(std::vector<TickWindow> utcWindows, const UtcToLocal& toLocal);

  // Sorted, overlapping and touching windows merged; beyond kMaxWindows the smallest gaps close first.
  static std::vector<TickWindow> normalize(std::vector<TickWindow> windows);

  // A UTC time is looked up in the UTC windows, a local one in the local windows; a time of day or
  // none is never inside.
  bool contains(const RecordTime& time) const;
  // Whether a window of the kind's set meets [from, to] (both inclusive); never for a time of day or none.
  bool meets(TimeKind kind, std::int64_t from, std::int64_t to) const;

  const std::vector<TickWindow>& utcWindows() const { return utcWindows_; }
  const std::vector<TickWindow>& localWindows() const { return localWindows_; }

 private:
  std::vector<TickWindow> utcWindows_;
  std::vector<TickWindow> localWindows_;
};

}  // namespace qv
