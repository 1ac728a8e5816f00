#pragma once
// When a scheduled alert or monitor runs: recurring weekly windows read as wall-clock times of one time
// zone, and one-off windows kept as fixed UTC instants.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ScheduleWindow {
  std::uint8_t days = 0;    // bit 0 Monday .. bit 6 Sunday; bit 7 always 0
  std::uint16_t start = 0;  // minute of the day, 0 to 1439
  std::uint16_t end = 0;    // not after the start: ends the next day; equal: 24 hours

  friend bool operator==(const ScheduleWindow&, const ScheduleWindow&) = default;
};

// Meaningful only when 0 < from < to.
struct OneOffWindow {
  std::int64_t from = 0;
  std::int64_t to = 0;

  friend bool operator==(const OneOffWindow&, const OneOffWindow&) = default;
};

struct Schedule {
  std::u16string timeZone = u"local";  // "local" follows the computer's zone at every use
  std::vector<ScheduleWindow> windows;
  std::vector<OneOffWindow> absolute;

  friend bool operator==(const Schedule&, const Schedule&) = default;
};

}  // namespace qv
