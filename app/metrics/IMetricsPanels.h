#pragma once
// The METRICS panel as the bottom panel takes it from the metrics component.

namespace qv::app {

class IMetricsPanels {
 public:
  virtual ~IMetricsPanels() = default;

  // The METRICS panel joins the bottom panel, which exists by then.
  virtual void addMetricsPanel() = 0;
};

}  // namespace qv::app
