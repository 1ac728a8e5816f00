#pragma once
// A record's time as an analysis counts it: UTC ticks, local times through the converter, and no time
// for records without a date.

#include <cstdint>
#include <optional>

#include "core/time/TimeValue.h"
#include "search/predicates/TimeWindow.h"

namespace qv {

inline std::optional<std::int64_t> analysisUtcTicks(const RecordTime& time, const LocalToUtc& localToUtc) {
  if (time.kind == TimeKind::instant) return time.ticks;
  if (time.kind == TimeKind::local && localToUtc) return localToUtc(time.ticks);
  return std::nullopt;
}

}  // namespace qv
