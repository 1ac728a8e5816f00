#pragma once
// The time bounds of a time condition, and where a record's time falls against them. The scans test
// the search's time window with the same rule.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/time/TimeValue.h"

namespace qv {

// `from` inclusive, `to` exclusive; local wall-clock bounds for local times, UTC bounds for instants.
struct TimeWindow {
  std::optional<std::int64_t> fromLocal;
  std::optional<std::int64_t> toLocal;
  std::optional<std::int64_t> fromUtc;
  std::optional<std::int64_t> toUtc;

  friend bool operator==(const TimeWindow&, const TimeWindow&) = default;
};

enum class TimePlace : std::uint8_t { before = 0, inside = 1, after = 2, undated = 3 };

// Local wall-clock ticks to UTC ticks; nothing when the time cannot be converted.
using LocalToUtc = std::function<std::optional<std::int64_t>(std::int64_t)>;

// A record's time as UTC ticks: UTC as it is, a local time through the converter (none without one);
// a time of day or none has no UTC time.
inline std::optional<std::int64_t> recordTimeToUtc(const RecordTime& time, const LocalToUtc& localToUtc) {
  if (time.kind == TimeKind::instant) return time.ticks;
  if (time.kind == TimeKind::local && localToUtc) return localToUtc(time.ticks);
  return std::nullopt;
}

// An absent bound does not limit. A time without a date (none, or a time of day) is undated when the
// window has a local bound, and inside otherwise.
TimePlace testTimeWindow(const TimeWindow& window, const RecordTime& time);

}  // namespace qv
