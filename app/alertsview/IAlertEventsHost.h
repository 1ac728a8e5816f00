#pragma once
// What the Alert Events view needs of the window: the documents and tabs an event leads to and the
// export of its table. The incidents an event started, the tool panel the view lives in, the Explorer
// and Manage Alerts it takes as peers.

#include <cstdint>
#include <optional>
#include <string>

#include "alerts/definitions/AlertDefinition.h"
#include "app/views/recordpane/LineViewHost.h"

class QWidget;

namespace qv {
class Workspace;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IAlertEventsHost {
 public:
  virtual ~IAlertEventsHost() = default;

  // Documents and tabs.
  virtual Workspace* workspace() const = 0;
  virtual void openFiles(const IpcCommand& command) = 0;
  // The document's first tab in front; false when it has none.
  virtual bool activateDocumentTab(std::uint32_t documentId) = 0;
  virtual void focusActiveView() = 0;

  // The window's refreshes and the dialogs' owner.
  virtual QWidget* dialogOwner() = 0;
  virtual void updateTrayIcon() = 0;

  virtual void exportTable(TableExportRequest request) = 0;
};

}  // namespace qv::app
