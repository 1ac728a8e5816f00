#pragma once
// What the incidents component needs of the window beyond the shared sinks: the facts an incident
// records (node, window, metrics, series, open documents), what fired alerts activate, the job list and
// the tool panel.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "alerts/definitions/CaptureItemMetrics.h"
#include "metrics/definition/MetricDefinition.h"

class QWidget;

namespace qv {
class ActivationService;
class DocumentSession;
class JobList;
class Workspace;
struct AlertDefinition;
struct CaptureItem;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IIncidentsHost {
 public:
  virtual ~IIncidentsHost() = default;

  // The window's own id (32 hex digits) and the data folder's node id.
  virtual std::u16string windowIdentity() const = 0;
  virtual std::u16string dataNodeId() = 0;
  virtual Workspace* workspace() = 0;
  // The metrics a capture item keeps; none, with the reason in the note, while metrics are not available.
  virtual CaptureItemMetrics metricsForCaptureItem(const CaptureItem& item) = 0;
  // The evidence packages linked to the incident, as its details list them.
  virtual std::u16string linkedEvidenceText(const std::u16string& incidentId) = 0;
  // A tab's document or a background document; null for any other id.
  virtual DocumentSession* findAnySession(std::uint32_t documentId) = 0;

  // Conditional monitoring: null without it; what a fired alert activates.
  virtual ActivationService* activationService() = 0;
  virtual std::vector<ActivationLease> applyAlertOnFire(const AlertDefinition& definition,
                                                        const std::u16string& incidentId) = 0;

  virtual JobList& jobList() = 0;
  virtual void refreshJobViews() = 0;
  virtual void updateTrayIcon() = 0;
  // The window that owns the component's dialogs.
  virtual QWidget* dialogOwner() = 0;
  virtual void bringToFront() = 0;
  // The tool panel: a view shown, its tabs' badges painted again.
  virtual void showToolPanelView(std::u16string_view key, bool focus) = 0;
  virtual void repaintToolPanel() = 0;
  // Opens files as a request of another process would.
  virtual void openRequestedFiles(const IpcCommand& open) = 0;
};

}  // namespace qv::app
