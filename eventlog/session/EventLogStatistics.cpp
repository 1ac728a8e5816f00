/*
 * Turns the counters of a snapshot into one health value and gives that value a name.
 */
#include "eventlog/session/EventLogStatistics.h"

namespace qv {
namespace {

constexpr std::int64_t kOverloadedForTicks = 300'000'000;  // 30 s after a skip-ahead
constexpr std::int64_t kCatchingUpLagMs = 2'000;

}  // namespace

std::u16string_view liveHealthName(LiveHealth health) {
  switch (health) {
    case LiveHealth::Normal:
      return u"normal";
    case LiveHealth::CatchingUp:
      return u"catching up";
    case LiveHealth::Overloaded:
      return u"overloaded";
  }
  return u"";
}

LiveHealth EventLogStatistics::liveHealth(std::int64_t now) const {
  // A skip-ahead time later than now does not count; one 29 s old still does, one exactly 30 s old
  // no longer.
  if (lastSkipAheadTime != 0 && lastSkipAheadTime <= now && now - lastSkipAheadTime < kOverloadedForTicks)
    return LiveHealth::Overloaded;
  if (behind && lagMs >= kCatchingUpLagMs) return LiveHealth::CatchingUp;
  return LiveHealth::Normal;
}

}  // namespace qv
