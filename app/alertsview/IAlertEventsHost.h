#pragma once
// What the Alert Events view needs of the window: the documents and tabs an event leads to, the bottom panel
// the view lives in, and Manage Alerts. The incidents an event started it takes as a peer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"
#include "app/views/recordpane/LineViewHost.h"

class QWidget;

namespace qv {
class Workspace;
struct IpcCommand;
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
  virtual void showToolView(std::u16string_view key, bool focus) = 0;
  // The panel's shown view reads its content again; nothing while there is no panel.
  virtual void refreshToolPanel() = 0;
  virtual void exportTable(TableExportRequest request) = 0;

  // Manage Alerts at the alert, with an incident id at that event's activation path.
  virtual void showManageAlerts(const std::u16string& alertId, const std::u16string& incidentId) = 0;
};

}  // namespace qv::app
