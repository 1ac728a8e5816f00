#pragma once
// The automatic title of a list of metrics: the metric's name for one; "Host Basics", process names
// or both joined with " + " when they account for every metric; else "{} counters".

#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv::app {

std::u16string metricsTitle(const std::vector<MetricDefinition>& metrics);

}  // namespace qv::app
