#pragma once
// What removing metrics from the METRICS panel means for each of them: off the panel's own list,
// discarded with its history when nothing else collects it, or kept for the consumers that still do.

#include <cstddef>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"

namespace qv::app {

struct MetricRemovalPlan {
  std::vector<std::u16string> fromPanelList;
  std::vector<std::u16string> discard;
  std::vector<std::u16string> stay;
  std::vector<std::u16string> keptFor;  // names of the other consumers
};

MetricRemovalPlan planMetricRemoval(const std::vector<MetricSeriesInfo>& series,
                                    const std::vector<MetricDefinition>& ownList,
                                    const std::vector<std::u16string>& keys);
// The series nothing collects any more that are not on the own list.
std::vector<std::u16string> stoppedMetricKeys(const std::vector<MetricSeriesInfo>& series,
                                              const std::vector<MetricDefinition>& ownList);
// "Removed 2 metrics. 1 stays - collected for Metrics: CPU (remove it there)."; empty when nothing.
std::u16string metricRemovalText(const MetricRemovalPlan& plan);
// The context menu's remove item for `selected` rows.
std::u16string metricRemoveItemText(const MetricRemovalPlan& plan, std::size_t selected);

}  // namespace qv::app
