#pragma once
// The metrics as a drop of metric keys on the window reaches them: what the keys name now, added to a
// Metrics View or opened in a new one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv::app {

// Dragged metric keys as they resolve now, and how many no longer name a metric.
struct ResolvedMetrics {
  std::vector<MetricDefinition> metrics;
  std::size_t unresolved = 0;
};

class IDroppedMetrics {
 public:
  virtual ~IDroppedMetrics() = default;

  // What dragged metric keys name now: a collected series, else a definition the settings keep.
  virtual ResolvedMetrics resolveMetrics(const std::vector<std::u16string>& keys) const = 0;
  virtual void addMetricsToView(std::uint32_t viewId, const std::vector<MetricDefinition>& metrics,
                                std::size_t unresolved) = 0;
  virtual void openMetricsViewFor(const std::u16string& title, const std::vector<MetricDefinition>& metrics,
                                  std::uint32_t intervalMs) = 0;
};

}  // namespace qv::app
