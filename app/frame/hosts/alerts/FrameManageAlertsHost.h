#pragma once
// The window as Manage Alerts sees it: each request goes to the window's own member, or to the alerts,
// metrics and conditional monitoring the window keeps.

#include "app/managealerts/IManageAlertsHost.h"

namespace qv::app {

class CMainFrame;

class FrameManageAlertsHost final : public IManageAlertsHost {
 public:
  explicit FrameManageAlertsHost(CMainFrame& frame) : frame_(frame) {}

  QWidget* dialogOwner() override;

  bool hasWorkspace() const override;
  bool hasMetricProvider() const override;
  MetricPickerContext metricPickerContext() override;
  MetricSetStore& metricSets() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
