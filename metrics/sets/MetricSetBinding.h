#pragma once
// A Metric Set that observes one process or one instance, bound to the choice made for it: the check
// that turns the set and the choice into metrics, and the title of the bound set.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/sets/MetricSet.h"

namespace qv {

struct MetricSetBinding {
  std::u16string instance;
  MetricPolicy policy = MetricPolicy::Fixed;
  std::uint32_t pid = 0;  // only for PinPid
};

// The set's metrics bound to the choice, or the sentence that refuses the choice.
Checked<std::vector<MetricDefinition>> checkProcessChoice(const MetricSet& set,
                                                          const MetricSetBinding& binding);
// The title of the bound set: the process name, with " [PID n]" when pinned.
std::u16string processInstanceLabel(const MetricSet& set, const MetricSetBinding& binding);

}  // namespace qv
