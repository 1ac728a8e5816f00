#pragma once
// A metric's value as people read it in the metric's unit ("12.5 %", "1.50 MiB/s", "250 ms").

#include <string>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// "-" for a value that is not finite; never a minus zero.
std::u16string formatMetricValue(double value, MetricUnit unit);

}  // namespace qv
