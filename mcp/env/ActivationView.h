#pragma once
// What conditional monitoring does at one moment, copied out of the window's activation service for
// AI clients: every alert and monitor with why it runs or not, the monitors, the leases of this run and
// the newest history entries.

#include <cstdint>
#include <string>
#include <vector>

#include "alerts/activation/Activation.h"
#include "alerts/activation/ActivationLease.h"
#include "alerts/activation/ActivationStatus.h"
#include "alerts/activation/MonitorDefinition.h"
#include "alerts/activation/Schedule.h"

namespace qv::mcp {

struct ActivationView {
  struct Target {
    ActivationTarget kind = ActivationTarget::alert;
    std::u16string id;
    std::u16string name;
    ActivationBase base = ActivationBase::always;
    Schedule schedule;
    bool heavyApproved = false;
    ResourceClass resource = ResourceClass::light;
    bool enabled = true;
    bool activeNow = false;
    std::u16string blocked;  // why it does not run although asked; empty when not blocked
    std::vector<ActivationReason> reasons;
    std::int64_t nextStart = 0;
    std::int64_t nextChange = 0;
    bool timeZoneUnknown = false;
  };
  // An AI client's own metric monitoring.
  struct TemporaryMonitor {
    std::u16string id;
    std::u16string name;
    std::u16string metricSet;
    std::uint32_t intervalMs = 0;
  };

  std::vector<Target> targets;
  std::vector<MonitorDefinition> monitors;
  std::vector<TemporaryMonitor> temporaryMonitors;
  std::vector<ActivationLease> leases;
  std::vector<ActivationEvent> history;  // oldest first
};

}  // namespace qv::mcp
