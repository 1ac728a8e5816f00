#pragma once
// A Metrics View tab as the window reaches it: the chart's context menu, and the commands it shares
// with the log views, which it carries out while it is the active tab.

#include <QPoint>

#include <cstdint>

namespace qv::app {

class IMetricsTabs {
 public:
  virtual ~IMetricsTabs() = default;

  virtual void metricsViewMenu(std::uint32_t viewId, QPoint screen) = 0;
  // The metric commands of the menus and, while a Metrics View is the active tab, its own commands;
  // false for any other id (and for view commands without an active Metrics View).
  virtual bool onMetricsCommand(std::uint16_t id) = 0;
};

}  // namespace qv::app
