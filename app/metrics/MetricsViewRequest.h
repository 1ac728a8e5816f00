#pragma once
// What a Metrics View tab is opened from: a Metric Set as it is stored, or the result of a picker.

#include "app/metricspicker/MetricPick.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/sets/MetricSet.h"

namespace qv::app {

// Titled with the set's name, collected every second, belonging to the set.
MetricsDocumentInit metricsViewRequestFromSet(const MetricSet& set);
MetricsDocumentInit metricsViewRequestFromPick(const MetricPick& pick);

}  // namespace qv::app
