#pragma once
// Background monitoring as the Inspector's watch section asks it whether it reads a file. Monitoring
// implements it; it lives here because monitoring stands above the Inspector.

#include <string>

namespace qv::app {

class IBackgroundWatches {
 public:
  virtual ~IBackgroundWatches() = default;
  virtual bool isMonitoredInBackground(const std::u16string& path) const = 0;
};

}  // namespace qv::app
