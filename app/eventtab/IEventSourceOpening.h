#pragma once
// The event tabs as a search result of an event source opens its tab at the record. The event tabs
// implement it.

#include <cstdint>
#include <string_view>

namespace qv::app {

class IEventSourceOpening {
 public:
  virtual ~IEventSourceOpening() = default;

  // Opens the tab of the source and selects the record there, now or once read.
  virtual void openEventSource(std::u16string_view sourceUri, std::uint64_t recordId) = 0;
};

}  // namespace qv::app
