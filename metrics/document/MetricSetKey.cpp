#include "metrics/document/MetricSetKey.h"

#include <algorithm>

namespace qv {

std::u16string metricSetKey(std::u16string_view name, const std::vector<MetricDefinition>& metrics) {
  std::vector<std::u16string> paths;
  paths.reserve(metrics.size());
  for (const MetricDefinition& metric : metrics) paths.push_back(counterPath(metric));
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  // Set names hold no control characters, so the line feeds keep the name and the paths apart.
  std::u16string key(name);
  for (const std::u16string& path : paths) key += u'\n' + path;
  return key;
}

}  // namespace qv
