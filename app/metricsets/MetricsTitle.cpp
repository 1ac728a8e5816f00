/*
 * Tries to explain the whole list as at most three named groups, Host Basics first and then one
 * per process instance, and falls back to a plain count when that fails.
 */
#include "app/metricsets/MetricsTitle.h"

#include <algorithm>

#include "core/base/Format.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricListPredicates.h"

namespace qv::app {

std::u16string metricsTitle(const std::vector<MetricDefinition>& metrics) {
  if (metrics.size() == 1) return metrics.front().name;
  std::vector<std::u16string> keys;
  for (const MetricDefinition& metric : metrics) keys.push_back(metric.key);
  std::vector<std::u16string> names;
  std::size_t counted = 0;
  const MetricSet host = hostBasicsSet();
  if (allKeysIn(host.metrics, keys)) {
    names.push_back(host.name);
    counted += host.metrics.size();
  }
  for (const MetricDefinition& metric : metrics) {
    // Each instance is named once; later metrics of the same one are skipped, so its metrics are
    // not counted again.
    if (metric.object != u"Process" || metric.instance.empty() || instanceIn(names, metric)) continue;
    names.push_back(metric.instance);
    counted += static_cast<std::size_t>(
        std::count_if(metrics.begin(), metrics.end(),
                      [&](const MetricDefinition& m) { return observesProcess(m, metric.instance); }));
  }
  // The names are used only if their groups add up to the list: with 4 of 5 metrics counted the
  // title is "5 counters".
  if (!names.empty() && names.size() <= 3 && counted == metrics.size()) {
    std::u16string title;
    for (const std::u16string& name : names) title += (title.empty() ? u"" : u" + ") + name;
    return title;
  }
  return format(u"{} counters", metrics.size());
}

}  // namespace qv::app
