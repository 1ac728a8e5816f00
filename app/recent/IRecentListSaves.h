#pragma once
// The saves of the recent lists, as a feature that wrote an entry asks for one.

#include <cstdint>

namespace qv::app {

class IRecentListSaves {
 public:
  virtual ~IRecentListSaves() = default;
  // One save of the lists in `delayMs`; a later call moves it. The save carries the menu entry's tasks
  // along.
  virtual void scheduleRecentListSave(std::int64_t delayMs) = 0;
};

}  // namespace qv::app
