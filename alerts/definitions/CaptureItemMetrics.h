#pragma once
// The metrics a capture item of kind metrics keeps, and a note beside them when part of what it names is
// missing: the capture goes on with the metrics that are there.

#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

struct CaptureItemMetrics {
  std::vector<MetricDefinition> metrics;
  std::u16string note;  // what is missing ("the Metric Set ... does not exist"); empty when nothing is
};

}  // namespace qv
