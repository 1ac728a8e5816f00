// Results that background work posted to the window.

#include "app/frame/CMainFrame.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::OnDocumentChanged(std::uint32_t documentId) {
  if (exiting_ || !workspace_) return;
  DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  // The job's flags are cleared so that the next change posts again.
  session->takeChanges();
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(documentId);
  const ViewState* active = workspace_->activeView();
  if (active != nullptr && active->documentId == documentId) requestStatusStripRefresh();
}

}  // namespace qv::app
