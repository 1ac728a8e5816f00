#pragma once
// The tooltip of the notification-area icon: what is monitored and what waits to be read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

struct TrayTooltipInfo {
  std::uint32_t monitoredFiles = 0;
  std::uint32_t activeRules = 0;
  std::uint64_t unreadAlerts = 0;
  bool paused = false;
  std::uint64_t incidents = 0;
  std::u16string highestSeverity;  // empty when none
};

// The highest of four counters ordered by rank (the severities info..critical) that is not zero; none
// when all are.
std::optional<std::size_t> highestNonZero(const std::array<std::uint64_t, 4>& counters);

// At most 127 characters: the notification area keeps no more.
std::u16string trayTooltipText(const TrayTooltipInfo& info);

}  // namespace qv::app
