#pragma once
// Time-zone rules from ICU's zone data, with Windows zone ids mapped to their IANA zones, so that
// schedules written with Windows ids keep their meaning.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/time/TimeZoneRules.h"

namespace qv::os {

// Holds no state: the loaded zones live in one process-wide cache, so every instance shares them.
class WindowsTimeZoneRules final : public TimeZoneRules {
 public:
  std::optional<std::int64_t> toZoneTime(std::u16string_view zoneId, std::int64_t utcTicks) const override;

  // The same conversion, saying why it failed: an id that is empty, longer than 127 units or holds "\"
  // (invalid argument), a zone that is not known (not found), ticks not above 0 (invalid argument).
  static Result<std::int64_t> utcToZoneTime(std::u16string_view zoneId, std::int64_t utcTicks);
  // Wall-clock ticks of the zone back to UTC. A wall time skipped by a spring-forward change is read
  // with the offset before the change; one repeated by a fall-back change is taken at its first
  // occurrence.
  static Result<std::int64_t> zoneTimeToUtc(std::u16string_view zoneId, std::int64_t wallTicks);
};

// The Windows zones that the zone data knows, ordered by their standard offset, then id.
std::vector<TimeZoneListEntry> listTimeZones();

}  // namespace qv::os
