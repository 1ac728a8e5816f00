#pragma once
// The window as the incidents component sees it: the running alerts and their history, conditional
// monitoring, the documents, the evidence links, the job list and the tool panel.

#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "app/alerts/AlertsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/incidents/IIncidentsHost.h"
#include "app/jobsview/JobsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

class FrameIncidentsHost final : public IIncidentsHost {
 public:
  explicit FrameIncidentsHost(CMainFrame& frame) : frame_(frame) {}

  std::u16string windowIdentity() const override { return frame_.state().windowId_; }
  std::u16string dataNodeId() override { return frame_.mcpCalls().nodeId(); }
  Workspace* workspace() override { return frame_.state().workspace_.get(); }
  // Called by captures in the background as the window's alerts define them.
  CaptureItemMetrics metricsForCaptureItem(const CaptureItem& item) override {
    AlertEvaluator* evaluator = frame_.monitoring().alertEvaluator();
    if (evaluator == nullptr) return {{}, u"metrics are not available"};
    return evaluator->metricsForCaptureItem(item);
  }
  std::u16string linkedEvidenceText(const std::u16string& incidentId) override {
    return frame_.components().evidence_ ? frame_.components().evidence_->linkedEvidenceText(incidentId)
                                         : std::u16string();
  }
  DocumentSession* findAnySession(std::uint32_t documentId) override {
    return frame_.monitoring().findAnySession(documentId);
  }

  ActivationService* activationService() override {
    return frame_.conditionalMonitoring().activationService();
  }
  std::vector<ActivationLease> applyAlertOnFire(const AlertDefinition& definition,
                                                const std::u16string& incidentId) override {
    return frame_.conditionalMonitoring().applyAlertOnFire(definition, incidentId);
  }

  JobList& jobList() override { return frame_.state().jobList_; }
  void refreshJobViews() override { frame_.jobs().refreshJobViews(); }
  void updateTrayIcon() override { frame_.updateTrayIcon(); }
  QWidget* dialogOwner() override { return &frame_; }
  void bringToFront() override { frame_.bringToFront(); }
  void showToolPanelView(std::u16string_view key, bool focus) override {
    frame_.bottomPanel().showToolView(key, focus);
  }
  void repaintToolPanel() override {
    if (frame_.bottomPanel().toolPanel() != nullptr) frame_.bottomPanel().toolPanel()->update();
  }
  void openRequestedFiles(const IpcCommand& open) override { frame_.openFiles(open); }

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
