#pragma once
// The event tabs as a restored event tab selects its saved record, now or once it is read. The event
// tabs implement it; they live above the session restore.

#include <cstdint>

namespace qv::app {

class IRestoredEvents {
 public:
  virtual ~IRestoredEvents() = default;

  virtual void selectRestoredEvent(std::uint32_t documentId, std::uint32_t viewId,
                                   std::uint64_t recordId) = 0;
};

}  // namespace qv::app
