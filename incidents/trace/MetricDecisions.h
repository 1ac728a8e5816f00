#pragma once
// A metric alert's trace filled from what the metric runtime decided when it fired: each decided
// condition's result, value, window and samples.

#include <cstdint>
#include <vector>

#include "alerts/metrics/MetricConditionResult.h"
#include "incidents/trace/EvaluationTrace.h"

namespace qv {

void fillTraceFromMetricDecisions(AlertEvaluationTrace& trace, const AlertMetricHit& hit);

}  // namespace qv
