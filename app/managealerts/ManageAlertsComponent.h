#pragma once
// Manage Alerts: the dialog's callbacks over the alert definitions, conditional monitoring, the Metric
// Sets and the incidents; adding an alert on a performance counter; the counter picker and the Metric
// Sets the alert editor offers. Alerts run in the main window, so a linked window refers the user there.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/managealerts/IAlertCounterPicker.h"
#include "app/managealerts/IEvidenceMetricSets.h"
#include "ipc/dispatch/IIpcRequestHost.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/sets/MetricSet.h"

class QWidget;

namespace qv::app {

struct FrameServices;

class IActiveViewSource;
class IManageAlertsHost;
class IManagedActivations;
class IHelpTopics;
class IManagedAlerts;
class IManagedIncidents;
class IMetricPickers;
class IMetricSets;
class IStatusSink;
class IStatusStrip;
struct ManageAlertsContext;

class ManageAlertsComponent : public IFrameComponent,
                              public IManageAlertsWindow,
                              public IEvidenceMetricSets,
                              public IAlertCounterPicker {
 public:
  // Shows the dialog modally; tests answer in its place.
  using ManageAlertsRunner = std::function<void(QWidget* owner, const ManageAlertsContext& context)>;

  ManageAlertsComponent(const FrameServices& services, WindowRole role, IManageAlertsHost& host,
                        IManagedAlerts& alerts, IManagedActivations& activations, IHelpTopics& help);
  ManageAlertsComponent(const ManageAlertsComponent&) = delete;
  ManageAlertsComponent& operator=(const ManageAlertsComponent&) = delete;
  // The peers' interfaces it implements: IManageAlertsWindow, IEvidenceMetricSets, IAlertCounterPicker.
  void offerPeers(PeerDirectory& peers) override;

  // The incidents an alert made (made after it and released before it), the Metric Sets and the
  // metric picker's choices: taken from the peers once every component is made, let go of before any
  // is released.
  struct Peers {
    IManagedIncidents& incidents;
    IMetricSets& metricSets;
    IMetricPickers& picker;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) override { role_ = role; }
  void setManageAlertsRunner(ManageAlertsRunner run) { runner_ = std::move(run); }

  // Over `owner` (the window when null), with `alertId` selected; with an incident id, at that alert
  // event's activation path.
  void showManageAlerts(QWidget* owner, const std::u16string& alertId,
                        const std::u16string& incidentId) override;
  // The metric picker over `owner` for an alert's counter: the first metric picked, or none.
  std::optional<MetricDefinition> pickCounterForAlert(QWidget* owner) override;
  // A new alert on a performance counter through the editor; its id once stored.
  std::optional<std::u16string> addMetricAlert(QWidget* owner);
  // The Metric Sets an alert's evidence can keep: those that need no process chosen and hold metrics.
  std::vector<MetricSet> evidenceMetricSets() override;

 private:
  ManageAlertsContext manageAlertsContext(const std::u16string& alertId, const std::u16string& incidentId);
  void addEventPath(ManageAlertsContext& context, const std::u16string& incidentId);

  WindowRole role_;
  IManageAlertsHost& host_;
  IStatusStrip& strip_;
  IManagedAlerts& alerts_;
  IManagedActivations& activations_;
  IHelpTopics& help_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ManageAlertsRunner runner_;
  LaterPeers<Peers> peers_;
};

}  // namespace qv::app
