// The window's answers to Manage Alerts.

#include "app/frame/hosts/alerts/FrameManageAlertsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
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
}  // namespace qv::app
