// The window's answers to Manage Alerts.

#include "app/frame/hosts/alerts/FrameManageAlertsHost.h"

#include <QLineEdit>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/metrics/MetricsComponent.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "ui/base/QtText.h"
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

std::shared_ptr<IncidentStore> FrameManageAlertsHost::incidentStore() const {
  return frame_.incidents().incidentStore();
}
bool FrameManageAlertsHost::hasIncidentsView() const {
  return frame_.incidents().incidentsView() != nullptr;
}
void FrameManageAlertsHost::showIncidentsOf(const std::u16string& alertName) {
  CIncidentsView* view = frame_.incidents().incidentsView();
  frame_.bottomPanel().showToolView(view->toolKey(), true);
  view->filterBox()->setText(ui::toQString(alertName));
}
void FrameManageAlertsHost::openIncidentInView(const std::u16string& incidentId) {
  frame_.incidents().openIncidentInView(incidentId);
}
}  // namespace qv::app
