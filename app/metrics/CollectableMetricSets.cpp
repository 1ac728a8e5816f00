/*
 * Loads the store, then drops from its list the sets with a nonzero binding or no metrics, keeping
 * the others' order.
 */
#include "app/metrics/CollectableMetricSets.h"

#include <algorithm>

#include "metrics/sets/MetricSetStore.h"

namespace qv::app {

std::vector<MetricSet> collectableMetricSets(MetricSetStore& store) {
  store.load();
  std::vector<MetricSet> all = store.allSets();
  std::erase_if(all, [](const MetricSet& set) { return set.binding != 0 || set.metrics.empty(); });
  return all;
}

}  // namespace qv::app
