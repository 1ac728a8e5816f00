#pragma once
// The user's Metric Sets, as the features that name a set by its id read it.

namespace qv {
class MetricSetStore;
}  // namespace qv

namespace qv::app {

class IMetricSets {
 public:
  virtual ~IMetricSets() = default;
  // metric-sets.json of the data folder; nothing is saved in safe mode.
  virtual MetricSetStore& metricSets() = 0;
};

}  // namespace qv::app
