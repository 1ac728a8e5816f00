#pragma once
// Background monitoring as the System view counts it. Monitoring implements it; it lives here, below
// monitoring, which shows its lists in the panel.

#include <cstdint>

namespace qv::app {

class IMonitoredFiles {
 public:
  virtual ~IMonitoredFiles() = default;
  // Files open in the background or waiting to appear.
  virtual std::uint64_t backgroundMonitoredCount() const = 0;
};

}  // namespace qv::app
