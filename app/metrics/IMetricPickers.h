#pragma once
// The metric picker's choices as the features that let the user pick a counter open it: the workspace's
// counters and the user's Metric Sets. The metrics implement it.

namespace qv::app {

struct MetricPickerContext;

class IMetricPickers {
 public:
  virtual ~IMetricPickers() = default;
  // With `addMode` the picker adds to a chart; without, it picks for something new.
  virtual MetricPickerContext metricPickerContext(bool addMode) = 0;
};

}  // namespace qv::app
