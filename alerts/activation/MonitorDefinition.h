#pragma once
// A conditional monitor: a Metric Set collected, or a file watched, while its activation says so.

#include <cstdint>
#include <string>

#include "alerts/activation/Activation.h"

namespace qv {

enum class MonitorKind : std::uint8_t { metricSet = 0, source = 1 };
enum class ResourceClass : std::uint8_t { light = 0, moderate = 1, heavy = 2 };

struct MonitorDefinition {
  std::u16string id;  // "m" and 16 hex digits, given by the monitor store
  std::u16string name;
  MonitorKind kind = MonitorKind::metricSet;
  std::u16string metricSet;
  std::uint32_t intervalMs = 5'000;
  std::u16string path;
  Activation activation{ActivationBase::whenActivated, {}, false};
  bool enabled = true;

  friend bool operator==(const MonitorDefinition&, const MonitorDefinition&) = default;
};

}  // namespace qv
