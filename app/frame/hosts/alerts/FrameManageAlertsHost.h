#pragma once
// The window as Manage Alerts sees it: each request goes to the window's own member, or to the alerts,
// metrics, incidents and conditional monitoring the window keeps.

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

  std::shared_ptr<IncidentStore> incidentStore() const override;
  bool hasIncidentsView() const override;
  void showIncidentsOf(const std::u16string& alertName) override;
  void openIncidentInView(const std::u16string& incidentId) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
