#pragma once
// What the Conditional Monitoring window works with: the monitors to list and the callbacks that change
// them, all filled by the main frame. A callback that is not set answers empty (false, light).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "alerts/activation/MonitorDefinition.h"
#include "core/base/Checked.h"
#include "core/time/TimeZoneRules.h"

namespace qv::app {

struct MetricSetChoice {
  std::u16string id;
  std::u16string name;
};

struct MonitorsDlgHost {
  std::function<std::vector<MonitorDefinition>()> listMonitors;
  std::function<std::u16string(const MonitorDefinition&)> nowText;
  std::function<Checked<MonitorDefinition>(const MonitorDefinition&)> saveMonitor;
  std::function<Checked<void>(const std::u16string&)> removeMonitor;
  std::function<Checked<void>(const std::u16string&, std::int64_t)> startMonitor;
  std::function<std::size_t(const std::u16string&)> stopMonitor;
  std::function<std::u16string()> historyText;
  std::function<ResourceClass(const MonitorDefinition&)> resourceClassOf;
  std::function<std::u16string(const std::u16string&)> temporaryText;
  std::vector<MetricSetChoice> metricSets;
  const TimeZoneRules* timeZoneRules = nullptr;
  std::u16string headerText;
  std::function<std::vector<std::u16string>(const std::u16string&)> relationLines;
  std::u16string selectId;
  bool forensic = false;
};

}  // namespace qv::app
