// An alert event of a file watched without a tab: the file opens in a tab so that its record can be
// shown, as long as the file is still the one that matched.

#include "alerts/engine/AlertEvent.h"
#include "app/frame/CMainFrame.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "documents/session/DocumentSession.h"
#include "ipc/message/IpcCommand.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

DocumentSession* CMainFrame::openBackgroundEventFile(const AlertEvent& event) {
  if (!workspace_) return nullptr;
  const DocumentSession* background = monitoring_->backgroundDocuments().session(event.location.docId);
  if (background == nullptr) return nullptr;
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths = {background->path()};
  openFiles(open);
  const std::optional<std::uint32_t> opened = workspace_->findDocumentByIdentity(event.location.fileIdentity);
  return opened ? workspace_->findEntryById(*opened) : nullptr;
}

}  // namespace qv::app
