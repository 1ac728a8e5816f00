#pragma once
// What the Alert Events view needs of the window: the documents and tabs an event leads to, the bottom panel
// the view lives in, the incidents an event started, and Manage Alerts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"
#include "app/views/recordpane/LineViewHost.h"

class QWidget;

namespace qv {
class IncidentStore;
class Workspace;
struct IpcCommand;
struct OccurrenceSummary;
}  // namespace qv

namespace qv::app {

class IToolView;

class IAlertEventsHost {
 public:
  virtual ~IAlertEventsHost() = default;

  // Documents and tabs.
  virtual Workspace* workspace() const = 0;
  virtual void openFiles(const IpcCommand& command) = 0;
  // The document's first tab in front; false when it has none.
  virtual bool activateDocumentTab(std::uint32_t documentId) = 0;
  virtual void goToRange(std::uint64_t anchor, std::uint64_t caret) = 0;
  virtual void focusActiveView() = 0;
  virtual void revealPathInExplorer(const std::u16string& path) = 0;

  // The window's refreshes and the dialogs' owner.
  virtual QWidget* dialogOwner() = 0;
  virtual void updateTrayIcon() = 0;

  // The bottom tool panel.
  virtual void addToolView(std::unique_ptr<IToolView> view) = 0;
  virtual void showToolView(std::u16string_view key, bool focus) = 0;
  // The panel's shown view reads its content again; nothing while there is no panel.
  virtual void refreshToolPanel() = 0;
  virtual void exportTable(TableExportRequest request) = 0;

  // Incidents: the one this session's event started or joined, the store (null while closed), and
  // whether the Incidents view and the export service exist.
  virtual std::u16string incidentOfEvent(std::uint64_t sequence) const = 0;
  // An alert event read is its incidents acknowledged: those whose history record is `historyRecord`.
  virtual void acknowledgeIncidentsOfEvent(std::uint64_t historyRecord) = 0;
  virtual std::shared_ptr<IncidentStore> incidentStore() const = 0;
  virtual bool hasIncidentsView() const = 0;
  virtual bool hasIncidentService() const = 0;
  virtual void showIncident(const std::u16string& incidentId) = 0;
  virtual void showEvaluationTrace(const std::u16string& incidentId) = 0;
  virtual void openIncident(const OccurrenceSummary& summary) = 0;

  // Manage Alerts at the alert, with an incident id at that event's activation path.
  virtual void showManageAlerts(const std::u16string& alertId, const std::u16string& incidentId) = 0;
};

}  // namespace qv::app
