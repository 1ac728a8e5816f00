#pragma once
// Whether a schedule's window is open at an instant (and until when), or when the next one opens, with
// recurring windows read as wall-clock times of the schedule's zone across daylight-saving changes.

#include <cstdint>
#include <optional>
#include <string_view>

#include "alerts/activation/Schedule.h"
#include "core/time/TimeZoneRules.h"

namespace qv {

struct ScheduleState {
  bool active = false;
  bool zoneMissing = false;  // recurring windows in a zone this computer does not know
  std::int64_t since = 0;    // the merged span holding the instant, when active
  std::int64_t until = 0;
  std::int64_t nextStart = 0;  // when not active; 0 when none within fourteen days

  friend bool operator==(const ScheduleState&, const ScheduleState&) = default;
};

// `now` in UTC ticks.
ScheduleState evaluateSchedule(const Schedule& schedule, std::int64_t now, const TimeZoneRules& rules);

// The UTC instant of a wall-clock time of `zone`: the first of a time that occurs twice, the moment of
// the change for a time the clocks skip; nothing for an unknown zone.
std::optional<std::int64_t> localToUtc(const TimeZoneRules& rules, std::u16string_view zone,
                                       std::int64_t local);

}  // namespace qv
