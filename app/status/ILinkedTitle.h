#pragma once
// The linked windows as the title shows this window's number and tells the group of a new title. The
// linked windows implement it; they live above the status strip.

#include <cstdint>

namespace qv::app {

class ILinkedTitle {
 public:
  virtual ~ILinkedTitle() = default;

  // 1 in a main or standalone window.
  virtual std::uint32_t windowNumber() const = 0;
  virtual void scheduleLinkedRefresh() = 0;
};

}  // namespace qv::app
