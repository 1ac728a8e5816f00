// Tabs dragged within the window: out of a strip, over the panes, and dropped between the tabs of a
// strip, into a pane or into a new split at one of its edges.

#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include "app/dragfeedback/DropHighlight.h"
#include "app/frame/CMainFrame.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "ui/theme/Theme.h"
#include "workspace/drag/DropZone.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Counted in UTF-16 units, which bounds the caption carried in the drag data.
constexpr std::size_t kMaxDragCaption = 512;

std::uint32_t ownProcess() {
  return static_cast<std::uint32_t>(::getpid());
}

}  // namespace

// Runs one whole tab drag and returns when it is over. The drag loop handles events meanwhile, so
// onViewDragEvent runs inside this call and leaves its result in pendingTabMove_, which is carried
// out here once the loop has ended.
void CMainFrame::OnTabDrag(std::uint32_t viewId) {
  // tabDragActive_ keeps a second drag from starting while the loop of the first is still handling
  // events.
  if (!workspace_ || exiting_ || tabDragActive_ || workspace_->findView(viewId) == nullptr) return;
  const ViewState* view = workspace_->findView(viewId);
  ViewDragTicket ticket;
  ticket.group = groupId_;
  ticket.instance = windowId_;
  ticket.process = ownProcess();
  ticket.view = viewId;
  if (workspace_->findEntry(view->documentId) != nullptr) {
    ticket.kind = ViewKind::EventLog;
  } else if (workspace_->documentById(view->documentId) != nullptr) {
    ticket.kind = ViewKind::Metrics;
  }
  ticket.caption = workspace_->displayNameOf(viewId).substr(0, kMaxDragCaption);
  if (ticket.caption.empty()) ticket.caption = u"tab";

  tabDragActive_ = true;
  // Cleared before the loop, so that a move found afterwards can only come from this drag.
  pendingTabMove_.reset();
  bool dropped = false;
  // A runner, when set, stands in for QDrag's loop and reports whether the drop was taken.
  if (viewDragRunner_) {
    dropped = viewDragRunner_(makeViewDragData(ticket));
  } else {
    // QDrag owns its data; the drag loop runs until the tab is dropped or the drag is cancelled.
    auto* drag = new QDrag(this);
    drag->setMimeData(makeViewDragData(ticket).release());
    dropped = drag->exec(Qt::MoveAction) == Qt::MoveAction;
  }
  tabDragActive_ = false;
  endViewDragHover();
  // The move is copied and the member reset first, so no later drag finds it again.
  if (pendingTabMove_) {
    const PendingTabMove move = *pendingTabMove_;
    pendingTabMove_.reset();
    // The view may have been closed while the loop handled events, so its id is looked up once
    // more.
    if (workspace_->findView(move.viewId) == nullptr) return;
    // The tail state is stored before the move, while the view is still in its old place.
    storeTailState(move.viewId);
    if (workspace_->moveTab(move.viewId, move.target) == TabMoveResult::Moved) {
      refreshWorkspaceView();
      if (workspaceView_ != nullptr) workspaceView_->focusActiveView();
    }
    return;
  }
  // Accepted without a pending move, as when a tab is dropped where it already is: no new window
  // and no message.
  if (dropped) return;
  // Released outside this window and every other window of this process: the tab opens in a new
  // linked window there.
  const QPoint released = QCursor::pos();
  if (!frameGeometry().contains(released) && QApplication::widgetAt(released) == nullptr) {
    if (workspace_->findView(viewId) != nullptr && !exiting_) moveTabToNewWindow(viewId, released, true);
  } else {
    setStatus(u"Nothing moved", false);
  }
}

// Judges the place under the pointer for hover and drop alike. Besides returning the answer it
// moves or clears the strip's insertion marker, so it isn't a pure query.
DragAnswer CMainFrame::answerViewDrag(const DragRequest& request) {
  DragAnswer answer;
  if (!workspace_ || exiting_ || workspaceView_ == nullptr || !request.view) return answer;
  const ViewDragTicket& ticket = *request.view;
  // Both the window id and the process must match, because the ticket's view id is looked up in
  // this window's workspace.
  const bool local = ticket.instance == windowId_ && ticket.process == ownProcess();
  if (!local) {
    // Tabs move only between linked windows, and this build opens none.
    answer.label = u"This Varnek window is not linked to the one the tab comes from - it cannot move here.";
    return answer;
  }
  const WorkspaceDropTarget drop = workspaceView_->dropTargetAt(request.point);
  if (!drop.present) {
    workspaceView_->showTabDropMarker(0, -1, false);
    return answer;
  }
  const TabMoveResult judged = workspace_->layout().canMoveTab(ticket.view, drop.target);
  if (judged == TabMoveResult::Refused) return answer;
  // Accepted although nothing will move, so that OnTabDrag sees a taken drop and doesn't open a
  // new window.
  if (judged == TabMoveResult::NothingToDo) {
    workspaceView_->showTabDropMarker(0, -1, false);
    answer.accepts = true;
    answer.label = ticket.caption + u" stays where it is";
    return answer;
  }
  // Into adds the tab to an existing pane; any other placement creates a split and so has to pass
  // splitRefusal.
  if (drop.target.placement != TabPlacement::Into) {
    // The new split must fit the workspace file, as every split does.
    if (std::optional<std::u16string> refusal = workspace_->splitRefusal(drop.target.paneId)) {
      answer.label = *refusal;
      return answer;
    }
  }
  answer.accepts = true;
  // Over a strip the insertion marker shows the place and answer.highlight stays unset; over a
  // pane the marker is cleared and the highlight shows it instead.
  if (drop.overStrip) {
    workspaceView_->showTabDropMarker(drop.target.paneId, static_cast<int>(drop.target.index), true);
  } else {
    workspaceView_->showTabDropMarker(0, -1, false);
    answer.highlight = drop.highlight;
    // The pane's area is in screen coordinates. Without a group for the pane, the highlighted area
    // stands in for it.
    const QRect pane = workspaceView_->groupOf(drop.target.paneId) != nullptr
                           ? QRect(workspaceView_->groupOf(drop.target.paneId)->mapToGlobal(QPoint(0, 0)),
                                   workspaceView_->groupOf(drop.target.paneId)->size())
                           : drop.highlight;
    answer.marker = DropZoneFrame{pane, drop.splitSideBySide, drop.splitStacked, drop.target.placement};
  }
  const bool samePane = workspace_->layout().findLeafOf(ticket.view).paneId == drop.target.paneId;
  answer.label = moveLabel(ticket.caption, drop.target.placement, samePane);
  return answer;
}

// Handles both a hover and the final drop. Positions are turned into screen coordinates because
// dropTargetAt and the request work in them.
void CMainFrame::onViewDragEvent(QDropEvent& event, bool drop) {
  const QPoint screen = mapToGlobal(event.position().toPoint());
  const std::optional<DragRequest> request =
      event.mimeData() != nullptr ? viewDragRequestOf(*event.mimeData(), screen) : std::nullopt;
  const DragAnswer answer = request ? answerViewDrag(*request) : DragAnswer{};
  if (!answer.accepts) {
    event.ignore();
    if (dropHighlight_ != nullptr) dropHighlight_->hideHighlight();
    setStatus(answer.label, false);
    if (drop) endViewDragHover();
    return;
  }
  // The action is set before accepting, since OnTabDrag counts the drop as taken only when exec
  // returns Qt::MoveAction.
  event.setDropAction(Qt::MoveAction);
  event.accept();
  if (drop) {
    endViewDragHover();
    // The target is looked up and judged again, and the move is only noted: carrying it out here
    // would rearrange the workspace while the drag loop is still running. tabDragActive_ ties it
    // to a drag that OnTabDrag is waiting for.
    const WorkspaceDropTarget target = workspaceView_->dropTargetAt(screen);
    if (target.present && tabDragActive_ &&
        workspace_->layout().canMoveTab(request->view->view, target.target) == TabMoveResult::Moved)
      pendingTabMove_ = PendingTabMove{request->view->view, target.target};
    setStatus(std::u16string(), false);
    return;
  }
  if (answer.highlight) {
    if (dropHighlight_ == nullptr) dropHighlight_ = new DropHighlight(this);
    // The highlight is a child of this window, so the screen position is mapped back; the size
    // stays the same.
    dropHighlight_->showOver(QRect(mapFromGlobal(answer.highlight->topLeft()), answer.highlight->size()),
                             ui::currentTheme().accent);
  } else if (dropHighlight_ != nullptr) {
    dropHighlight_->hideHighlight();
  }
  setStatus(answer.label, false);
}

void CMainFrame::endViewDragHover() {
  hideDropFeedback();
  if (workspaceView_ != nullptr) workspaceView_->showTabDropMarker(0, -1, false);
}

}  // namespace qv::app
