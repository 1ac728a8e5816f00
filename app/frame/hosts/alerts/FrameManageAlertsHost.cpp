// The window's answers to Manage Alerts.

#include "app/frame/hosts/alerts/FrameManageAlertsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QWidget* FrameManageAlertsHost::dialogOwner() {
  return &frame_;
}

bool FrameManageAlertsHost::hasWorkspace() const {
  return frame_.state().workspace_ != nullptr;
}
bool FrameManageAlertsHost::hasMetricProvider() const {
  return frame_.state().workspace_ && frame_.state().workspace_->metricProvider();
}
MetricPickerContext FrameManageAlertsHost::metricPickerContext() {
  return frame_.metrics().metricPickerContext(false);
}
MetricSetStore& FrameManageAlertsHost::metricSets() {
  return frame_.metrics().metricSets();
}
}  // namespace qv::app
