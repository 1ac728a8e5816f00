// The live alerts of the open documents, from the alert definitions loaded at start.

#include "alerts/live/DocumentLiveAlerts.h"
#include "app/frame/CMainFrame.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::applyDocumentLiveAlerts(std::uint32_t documentId) {
  if (!workspace_ || alertDefinitions_.empty()) return;
  DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  // No series pattern yet: a document is matched by its own path and its sources' dated series.
  (void)applyLiveAlerts(*session, alertDefinitions_, nullptr);
}

}  // namespace qv::app
