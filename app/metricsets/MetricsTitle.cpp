#include "app/metricsets/MetricsTitle.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/CaseText.h"
#include "metrics/sets/BuiltinMetricSets.h"

namespace qv::app {

std::u16string metricsTitle(const std::vector<MetricDefinition>& metrics) {
  if (metrics.size() == 1) return metrics.front().name;
  std::vector<std::u16string> names;
  std::size_t counted = 0;
  const auto holds = [&](const std::u16string& key) {
    return std::any_of(metrics.begin(), metrics.end(),
                       [&](const MetricDefinition& m) { return m.key == key; });
  };
  const MetricSet host = hostBasicsSet();
  if (std::all_of(host.metrics.begin(), host.metrics.end(),
                  [&](const MetricDefinition& m) { return holds(m.key); })) {
    names.push_back(host.name);
    counted += host.metrics.size();
  }
  for (const MetricDefinition& metric : metrics) {
    if (metric.object != u"Process" || metric.instance.empty()) continue;
    const bool known = std::any_of(names.begin(), names.end(), [&](const std::u16string& name) {
      return equalsIgnoreCase(name, metric.instance);
    });
    if (known) continue;
    names.push_back(metric.instance);
    counted += static_cast<std::size_t>(
        std::count_if(metrics.begin(), metrics.end(), [&](const MetricDefinition& m) {
          return m.object == u"Process" && equalsIgnoreCase(m.instance, metric.instance);
        }));
  }
  if (!names.empty() && names.size() <= 3 && counted == metrics.size()) {
    std::u16string title;
    for (const std::u16string& name : names) title += (title.empty() ? u"" : u" + ") + name;
    return title;
  }
  return format(u"{} counters", metrics.size());
}

}  // namespace qv::app
