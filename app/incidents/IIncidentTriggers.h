#pragma once
// The incidents as the alerts' runtime states read them: when an alert last started an incident.

#include <cstdint>
#include <optional>

namespace qv::app {

class IIncidentTriggers {
 public:
  virtual ~IIncidentTriggers() = default;
  // The time the alert's newest incident was triggered; none without incidents or while the store is
  // not open.
  virtual std::optional<std::int64_t> lastIncidentTriggerOf(std::uint32_t alertNumber) const = 0;
};

}  // namespace qv::app
