#pragma once
// Metrics dropped or added onto a Metrics View join its list once each, up to the view's limit.

#include <cstddef>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/definition/MetricDefinitionJson.h"

namespace qv {

struct MergedMetrics {
  std::vector<MetricDefinition> metrics;  // the view's list with the new ones appended
  std::vector<std::u16string> added;      // keys, in the order they were appended
  std::vector<std::u16string> already;    // keys the view held before, each once
  std::size_t leftOut = 0;                // new metrics beyond the limit
};

MergedMetrics mergeDroppedMetrics(const std::vector<MetricDefinition>& viewMetrics,
                                  const std::vector<MetricDefinition>& dropped);

}  // namespace qv
