#include "app/frame/hosts/documents/FrameDocumentExportHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

TabView& FrameDocumentExportHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

ExportService& FrameDocumentExportHost::tableExport() {
  return frame_.tableExport();
}

bool FrameDocumentExportHost::activeEventTabHasRows() const {
  const ViewState* view = frame_.activeView();
  const EventLogSession* events =
      view != nullptr ? frame_.state().workspace_->findEntry(view->documentId) : nullptr;
  return events != nullptr && events->rows()->count() != 0;
}

}  // namespace qv::app
