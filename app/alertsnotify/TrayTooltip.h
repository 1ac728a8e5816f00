#pragma once
// The tooltip of the notification-area icon: what is monitored and what waits to be read.

#include <cstdint>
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

// At most 127 characters: the notification area keeps no more.
std::u16string trayTooltipText(const TrayTooltipInfo& info);

}  // namespace qv::app
