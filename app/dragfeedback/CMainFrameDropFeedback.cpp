// The main frame's feedback while files are dragged over it: the pane they would open in is covered
// by the drop highlight in the accent colour until the drag leaves or drops.

#include "app/dragfeedback/DropHighlight.h"
#include "app/frame/CMainFrame.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::showDropFeedback(QPoint screen) {
  if (workspaceView_ == nullptr) return;
  if (dropHighlight_ == nullptr) dropHighlight_ = new DropHighlight(this);
  const LeafLookup pane = workspaceView_->paneAt(screen);
  const CTabGroupView* group = pane.found ? workspaceView_->groupOf(pane.paneId) : nullptr;
  // Over no pane the files open in the active pane, which is what the highlight then shows.
  if (group == nullptr && workspace_) group = workspaceView_->groupOf(workspace_->activePaneId());
  if (group == nullptr || !group->isVisible()) {
    dropHighlight_->hideHighlight();
    return;
  }
  const QRect target(group->mapTo(this, QPoint(0, 0)), group->size());
  dropHighlight_->showOver(target, ui::currentTheme().accent);
}

void CMainFrame::hideDropFeedback() {
  if (dropHighlight_ != nullptr) dropHighlight_->hideHighlight();
}

}  // namespace qv::app
