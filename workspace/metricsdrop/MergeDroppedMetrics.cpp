/*
 * Walks the dropped metrics in order and tests each key against the growing result, so a metric
 * appended a moment ago already counts as present and a repeat never enters the list twice.
 */
#include "workspace/metricsdrop/MergeDroppedMetrics.h"

#include <algorithm>

namespace qv {
namespace {

bool holdsKey(const std::vector<std::u16string>& keys, const std::u16string& key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

MergedMetrics mergeDroppedMetrics(const std::vector<MetricDefinition>& viewMetrics,
                                  const std::vector<MetricDefinition>& dropped) {
  MergedMetrics merged;
  merged.metrics = viewMetrics;
  for (const MetricDefinition& metric : dropped) {
    const bool present = std::any_of(merged.metrics.begin(), merged.metrics.end(),
                                     [&](const MetricDefinition& m) { return m.key == metric.key; });
    if (!present) {
      if (merged.metrics.size() >= kMaxMetricsPerList) {
        ++merged.leftOut;
        continue;
      }
      merged.metrics.push_back(metric);
      merged.added.push_back(metric.key);
    } else if (!holdsKey(merged.already, metric.key) && !holdsKey(merged.added, metric.key)) {
      // With a view holding a, dropping b, b, a gives added {b} and already {a}: the second b is
      // found in added.
      merged.already.push_back(metric.key);
    }
  }
  return merged;
}

}  // namespace qv
