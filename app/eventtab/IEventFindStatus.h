#pragma once
// The find bar as an event tab's find step has it show the find's state. The find bar implements it;
// it lives here because the find bar stands above the event tabs.

#include <cstdint>

namespace qv::app {

class IEventFindStatus {
 public:
  virtual ~IEventFindStatus() = default;

  // The bar's status line from the tab's find state and match count.
  virtual void findStatusText(std::uint32_t viewId) = 0;
};

}  // namespace qv::app
