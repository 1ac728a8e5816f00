// An alert event of a file watched without a tab: the file opens in a tab so that its record can be
// shown, as long as the file is still the one that matched.

#include "alerts/engine/AlertEvent.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/IMonitoringHost.h"
#include "app/monitoring/MonitoringComponent.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

DocumentSession* MonitoringComponent::openBackgroundEventFile(const AlertEvent& event) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return nullptr;
  const DocumentSession* background = backgroundDocuments().session(event.location.docId);
  if (background == nullptr) return nullptr;
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths = {background->path()};
  host_.openFiles(open);
  const std::optional<std::uint32_t> opened = workspace->findDocumentByIdentity(event.location.fileIdentity);
  return opened ? workspace->findEntryById(*opened) : nullptr;
}

}  // namespace qv::app
