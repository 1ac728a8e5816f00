/*
 * Offers a command to the metrics tabs and the event tabs, and tells whether the active view's
 * document is an entry in the workspace.
 */
#include "app/frame/hosts/documents/FrameOwnTabCommands.h"

#include "app/eventtab/IEventTabWindow.h"
#include "app/frame/CMainFrame.h"
#include "app/metrics/IMetricsTabs.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

bool FrameOwnTabCommands::eventTabActive() const {
  const ViewState* view = frame_.activeView();
  return view != nullptr && frame_.workspace() != nullptr &&
         frame_.workspace()->findEntry(view->documentId) != nullptr;
}

bool FrameOwnTabCommands::runInMetricsOrEventTab(std::uint16_t id) {
  // Once the metrics tabs take the id, the event tabs are not asked.
  return metrics_.onMetricsCommand(id) || eventTabs_.eventLogCommand(id);
}

}  // namespace qv::app
