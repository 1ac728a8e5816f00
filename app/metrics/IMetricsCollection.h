#pragma once
// The METRICS panel's collection as a window that takes the main window's place starts it again.

namespace qv::app {

class IMetricsCollection {
 public:
  virtual ~IMetricsCollection() = default;
  // The counters the panel shows are collected, or not, as the role and the panel now ask.
  virtual void refreshMetricsPanelCollection() = 0;
};

}  // namespace qv::app
