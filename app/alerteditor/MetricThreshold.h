#pragma once
// The unit symbol shown beside a metric alert's threshold; the threshold itself is read by
// parseMetricUnit.

#include <string>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"

namespace qv::app {

// "%", "B", "B/s", "/s", "s"; empty for a plain count.
std::u16string_view metricUnitSymbol(MetricUnit unit);

}  // namespace qv::app
