#pragma once
// The event tabs as an opened saved event log becomes a tab. The event tabs implement it; it lives here
// because they stand above the file opening.

#include <cstdint>

#include "core/base/Result.h"

namespace qv {
struct OpenOptions;
struct SourceDescriptor;
}  // namespace qv

namespace qv::app {

class IEventSourceTabs {
 public:
  virtual ~IEventSourceTabs() = default;

  // Gives the view id; a failure is also shown in the status text.
  virtual Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor& source,
                                                     const OpenOptions& options) = 0;
};

}  // namespace qv::app
