#pragma once
// What tells two metric sets apart for the workspace: two sets with equal keys show the same metrics,
// whatever the order or repetition of their counters.

#include <string>
#include <string_view>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// The name followed by the counter paths, sorted and without repeats.
std::u16string metricSetKey(std::u16string_view name, const std::vector<MetricDefinition>& metrics);

}  // namespace qv
