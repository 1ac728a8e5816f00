#pragma once
// The Metric Sets a monitor or an alert's evidence can collect with no one to ask: those that need no
// process chosen and hold metrics.

#include <vector>

#include "metrics/sets/MetricSet.h"

namespace qv {
class MetricSetStore;
}  // namespace qv

namespace qv::app {

// Reads the store first.
std::vector<MetricSet> collectableMetricSets(MetricSetStore& store);

}  // namespace qv::app
