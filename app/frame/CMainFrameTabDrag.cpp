// Tabs dragged within the window: out of a strip, over the panes, and dropped between the tabs of a
// strip, into a pane or into a new split at one of its edges.

#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/dragout/DragGhost.h"
#include "app/dragout/MainFrameAt.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/transfer/TabTransferComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "ui/theme/Theme.h"
#include "workspace/drag/DropZone.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kMaxDragCaption = 512;
constexpr int kGhostFollowMs = 30;

std::uint32_t ownProcess() {
  return static_cast<std::uint32_t>(::getpid());
}

}  // namespace

void CMainFrame::OnTabDrag(std::uint32_t viewId) {
  if (!state_->workspace_ || state_->exiting_ || state_->tabDragActive_ ||
      state_->workspace_->findView(viewId) == nullptr)
    return;
  const ViewState* view = state_->workspace_->findView(viewId);
  ViewDragTicket ticket;
  ticket.group = state_->groupId_;
  ticket.instance = state_->windowId_;
  ticket.process = ownProcess();
  ticket.view = viewId;
  if (state_->workspace_->findEntry(view->documentId) != nullptr) {
    ticket.kind = ViewKind::EventLog;
  } else if (state_->workspace_->documentById(view->documentId) != nullptr) {
    ticket.kind = ViewKind::Metrics;
  }
  ticket.caption = state_->workspace_->displayNameOf(viewId).substr(0, kMaxDragCaption);
  if (ticket.caption.empty()) ticket.caption = u"tab";

  state_->tabDragActive_ = true;
  state_->pendingTabMove_.reset();
  const std::u16string dragId = tabTransfer().issueTabDragId(viewId);
  state_->tabDragCaption_ = ticket.caption;
  bool dropped = false;
  // The drag's cursors are set by the feedback while it runs, also under the tests' runner.
  auto* drag = new QDrag(this);
  state_->tabDrag_ = drag;
  state_->tabDragOwnCursor_ = false;
  if (state_->viewDragRunner_) {
    dropped = state_->viewDragRunner_(makeViewDragData(ticket, dragId));
    state_->tabDrag_ = nullptr;
    delete drag;  // never run: no drag loop took it
  } else {
    // QDrag owns its data; the drag loop runs until the tab is dropped or the drag is cancelled, and
    // deletes the drag afterwards. The ghost follows the pointer on a timer, as the loop reports only
    // changes of the offered action.
    drag->setMimeData(makeViewDragData(ticket, dragId).release());
    bool accepted = false;
    connect(drag, &QDrag::actionChanged, this,
            [&accepted](Qt::DropAction action) { accepted = action != Qt::IgnoreAction; });
    QTimer follow;
    connect(&follow, &QTimer::timeout, this,
            [this, &accepted] { tabTransfer().tabDragFeedback(QCursor::pos(), accepted); });
    follow.start(kGhostFollowMs);
    dropped = drag->exec(Qt::MoveAction) == Qt::MoveAction;
    state_->tabDrag_ = nullptr;
  }
  state_->tabDragActive_ = false;
  const QPoint released = QCursor::pos();
  const std::optional<ViewDropTicket> reply = tabTransfer().takeTabDropReply();
  // Over another window of the program its answer may still be on its way.
  const bool answerMayFollow = !reply && !state_->pendingTabMove_ && !frameGeometry().contains(released) &&
                               (dropped || isMainFrameAt(released));
  tabTransfer().tabDragEnded(answerMayFollow);
  if (state_->dragGhost_ != nullptr) state_->dragGhost_->hide();
  endViewDragHover();
  if (reply && !state_->pendingTabMove_) {
    if (state_->workspace_->findView(viewId) != nullptr && !state_->exiting_)
      tabTransfer().transferView(
          viewId, TransferWindow{reply->instance, reply->primary, reply->primary ? 1 : reply->window, 0},
          reply->ticket, true);
    return;
  }
  if (state_->pendingTabMove_) {
    const FrameState::PendingTabMove move = *state_->pendingTabMove_;
    state_->pendingTabMove_.reset();
    if (state_->workspace_->findView(move.viewId) == nullptr) return;
    storeTailState(move.viewId);
    moveTab(move.viewId, move.target);
    return;
  }
  if (dropped || answerMayFollow) return;
  // Released outside this window and every other window of the program: the tab opens in a new linked
  // window there.
  if (!frameGeometry().contains(released) && QApplication::widgetAt(released) == nullptr) {
    if (state_->workspace_->findView(viewId) != nullptr && !state_->exiting_)
      tabTransfer().moveTabToNewWindow(viewId, released, true);
  } else {
    setStatus(u"Nothing moved", false);
  }
}

DragAnswer CMainFrame::answerViewDrag(const DragRequest& request) {
  DragAnswer answer;
  if (!state_->workspace_ || state_->exiting_ || state_->workspaceView_ == nullptr || !request.view)
    return answer;
  const ViewDragTicket& ticket = *request.view;
  const bool local = ticket.instance == state_->windowId_ && ticket.process == ownProcess();
  if (!local && !tabTransfer().takesGroupTab(request)) {
    answer.label = u"This Varnek window is not linked to the one the tab comes from - it cannot move here.";
    return answer;
  }
  const WorkspaceDropTarget drop = state_->workspaceView_->dropTargetAt(request.point);
  if (!drop.present) {
    state_->workspaceView_->showTabDropMarker(0, -1, false);
    return answer;
  }
  // Another window's view ids mean nothing here: its tab can go anywhere a split fits.
  const TabMoveResult judged =
      local ? state_->workspace_->layout().canMoveTab(ticket.view, drop.target) : TabMoveResult::Moved;
  if (judged == TabMoveResult::Refused) return answer;
  if (judged == TabMoveResult::NothingToDo) {
    state_->workspaceView_->showTabDropMarker(0, -1, false);
    answer.accepts = true;
    answer.label = ticket.caption + u" stays where it is";
    return answer;
  }
  if (drop.target.placement != TabPlacement::Into) {
    // The new split must fit the workspace file, as every split does.
    if (std::optional<std::u16string> refusal = state_->workspace_->splitRefusal(drop.target.paneId)) {
      answer.label = *refusal;
      return answer;
    }
  }
  answer.accepts = true;
  if (drop.overStrip) {
    state_->workspaceView_->showTabDropMarker(drop.target.paneId, static_cast<int>(drop.target.index), true);
  } else {
    state_->workspaceView_->showTabDropMarker(0, -1, false);
    answer.highlight = drop.highlight;
    const QRect pane =
        state_->workspaceView_->groupOf(drop.target.paneId) != nullptr
            ? QRect(state_->workspaceView_->groupOf(drop.target.paneId)->mapToGlobal(QPoint(0, 0)),
                    state_->workspaceView_->groupOf(drop.target.paneId)->size())
            : drop.highlight;
    answer.marker = DropZoneFrame{pane, drop.splitSideBySide, drop.splitStacked, drop.target.placement};
  }
  const bool samePane =
      local && state_->workspace_->layout().findLeafOf(ticket.view).paneId == drop.target.paneId;
  answer.label = moveLabel(ticket.caption, drop.target.placement, samePane);
  if (!local) answer.label += u" (from another window)";
  return answer;
}

void CMainFrame::onViewDragEvent(QDropEvent& event, bool drop) {
  const QPoint screen = mapToGlobal(event.position().toPoint());
  const std::optional<DragRequest> request =
      event.mimeData() != nullptr ? viewDragRequestOf(*event.mimeData(), screen) : std::nullopt;
  const DragAnswer answer = request ? answerViewDrag(*request) : DragAnswer{};
  if (!answer.accepts) {
    event.ignore();
    components_->dropFeedback_->hideDropFeedback();
    setStatus(answer.label, false);
    if (drop) endViewDragHover();
    return;
  }
  const bool foreign = request->view->instance != state_->windowId_ || request->view->process != ownProcess();
  if (drop && foreign) {
    // Taken only when the dragging window heard where the tab goes; it moves the tab over the socket.
    if (tabTransfer().answerViewDrop(*request)) {
      event.setDropAction(Qt::MoveAction);
      event.accept();
    } else {
      event.ignore();
    }
    setStatus(std::u16string(), false);
    return;
  }
  event.setDropAction(Qt::MoveAction);
  event.accept();
  if (drop) {
    endViewDragHover();
    const WorkspaceDropTarget target = state_->workspaceView_->dropTargetAt(screen);
    if (target.present && state_->tabDragActive_ &&
        state_->workspace_->layout().canMoveTab(request->view->view, target.target) == TabMoveResult::Moved)
      state_->pendingTabMove_ = FrameState::PendingTabMove{request->view->view, target.target};
    setStatus(std::u16string(), false);
    return;
  }
  components_->dropFeedback_->showDropFeedback(answer);
  setStatus(answer.label, false);
}

void CMainFrame::endViewDragHover() {
  components_->dropFeedback_->hideDropFeedback();
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->showTabDropMarker(0, -1, false);
}

}  // namespace qv::app
