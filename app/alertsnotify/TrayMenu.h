#pragma once
// The context menu of the notification-area icon: the few actions that make sense while the window is
// hidden, with a line that says what is monitored and, when alerts wait, how many.

#include <cstdint>
#include <string>

class QMenu;

namespace qv::app {

struct TrayMenuState {
  bool paused = false;
  std::uint64_t unreadAlerts = 0;
  std::uint64_t monitoredFiles = 0;
  std::u16string highestSeverity;  // empty when none is known
};

// Replaces the menu's items; each command item carries its command id.
void buildTrayMenu(QMenu& menu, const TrayMenuState& state);

}  // namespace qv::app
