#pragma once
// A window of the group a tab can move to.

#include <cstdint>
#include <string>

namespace qv::app {

struct TransferWindow {
  std::u16string instanceId;  // empty for the main window when this window holds no id for it
  bool primary = false;
  std::uint32_t number = 0;     // 1 the main window, 2 to 1000 linked windows, 0 a window just started
  std::uint32_t processId = 0;  // a window just started for this move, else 0
};

}  // namespace qv::app
