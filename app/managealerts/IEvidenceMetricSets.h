#pragma once
// The Metric Sets an alert's evidence can keep, as the evidence's own capture offers them too.

#include <vector>

#include "metrics/sets/MetricSet.h"

namespace qv::app {

class IEvidenceMetricSets {
 public:
  virtual ~IEvidenceMetricSets() = default;
  // Those that need no process chosen and hold metrics.
  virtual std::vector<MetricSet> evidenceMetricSets() = 0;
};

}  // namespace qv::app
