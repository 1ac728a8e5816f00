#pragma once
// Wall-clock time of a named time zone for any instant, with the daylight-saving rules of that year.
// Schedules hold one shared instance and name their zone: "local" or a Windows time-zone id such as
// "W. Europe Standard Time".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class TimeZoneRules {
 public:
  virtual ~TimeZoneRules() = default;
  // The wall-clock ticks of the zone at the UTC instant; nothing for an unknown zone or ticks not above 0.
  virtual std::optional<std::int64_t> toZoneTime(std::u16string_view zoneId, std::int64_t utcTicks) const = 0;
};

// One zone of the list that the schedule dialog offers.
struct TimeZoneListEntry {
  std::u16string id;       // the Windows zone id
  std::u16string display;  // "(UTC+01:00) Europe/Berlin"
};

}  // namespace qv
