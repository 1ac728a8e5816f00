#pragma once
// The unacknowledged incidents as the status strip and the tray's icon count them. Here, below both the
// incidents and the status strip, as the strip stands below the incidents.

#include <array>
#include <cstdint>

namespace qv::app {

class IIncidentCounts {
 public:
  virtual ~IIncidentCounts() = default;
  // Unacknowledged incidents by severity: info, warning, error, critical.
  virtual const std::array<std::uint64_t, 4>& incidentCounts() const = 0;
};

}  // namespace qv::app
