/*
 * Runs a tab drag from start to finish and answers drags that hover or drop on this window,
 * whether the tab is its own or another window's. OnTabDrag blocks in the drag loop while
 * answerDrag is called from within it; a local drop is left in pendingTabMove_ and carried out
 * after the loop. A drop on another window comes back as a reply through the transfer, which then
 * moves the view. tabDragActive_ marks the time in which a local drop may be noted.
 */
#include "app/tabdrag/TabDragComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "app/dragout/DragGhost.h"
#include "app/dragout/MainFrameAt.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/tabdrag/ITabDragHost.h"
#include "app/tabdrag/TabDragCursor.h"
#include "app/transfer/ITabDragTransfer.h"
#include "workspace/drag/DropZone.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::size_t kMaxDragCaption = 512;
// The ghost catches up with the pointer about 33 times a second.
constexpr int kGhostFollowMs = 30;

std::uint32_t ownProcess() {
  return static_cast<std::uint32_t>(::getpid());
}

}  // namespace

// The host is kept by reference, so it must outlive this component.
TabDragComponent::TabDragComponent(const FrameServices& services, ITabDragHost& host,
                                   ITabDragTransfer& transfer)
    : host_(host), transfer_(transfer), status_(services.status), dragLoop_(services.start.tabDragLoop) {}

// Ends in one of these ways: a transfer to the window that replied, a move within this window, a
// wait for a late answer, a new window, or a status message. The checks after the loop run in that
// order of precedence, apart from a pending local move, which beats a reply.
void TabDragComponent::OnTabDrag(std::uint32_t viewId) {
  if (!host_.workspace() || host_.exiting() || tabDragActive_ ||
      host_.workspace()->findView(viewId) == nullptr)
    return;
  const ViewState* view = host_.workspace()->findView(viewId);
  ViewDragTicket ticket;
  ticket.group = host_.groupId();
  ticket.instance = host_.instanceId();
  ticket.process = ownProcess();
  ticket.view = viewId;
  if (host_.workspace()->findEntry(view->documentId) != nullptr) {
    ticket.kind = ViewKind::EventLog;
  } else if (host_.workspace()->documentById(view->documentId) != nullptr) {
    ticket.kind = ViewKind::Metrics;
  }
  ticket.caption = host_.workspace()->displayNameOf(viewId).substr(0, kMaxDragCaption);
  if (ticket.caption.empty()) ticket.caption = u"tab";

  tabDragActive_ = true;
  // An old move must not survive into this drag, where it would be carried out after the loop.
  pendingTabMove_.reset();
  // Issued before the drag data is built, because the id travels inside it.
  const std::u16string dragId = transfer_.issueTabDragId(viewId);
  // Kept in a member because showDragGhost is called during the loop and has no ticket at hand.
  tabDragCaption_ = ticket.caption;
  bool dropped = false;
  QWidget& window = host_.window();
  // The drag's cursors are set by the feedback while it runs, also in the start request's loop.
  auto* drag = new QDrag(&window);
  // Set before either loop starts, so that showNewWindowCursor can reach the drag from the
  // feedback. The flag below starts false to match a drag without a cursor of its own.
  tabDrag_ = drag;
  tabDragOwnCursor_ = false;
  if (dragLoop_) {
    dropped = dragLoop_(makeViewDragData(ticket, dragId));
    // Cleared before the delete, so that no later feedback touches a drag that is gone.
    tabDrag_ = nullptr;
    delete drag;  // never run: no drag loop took it
  } else {
    // QDrag owns its data; the drag loop runs until the tab is dropped or the drag is cancelled, and
    // deletes the drag afterwards. The ghost follows the pointer on a timer, as the loop reports only
    // changes of the offered action.
    drag->setMimeData(makeViewDragData(ticket, dragId).release());
    // Holds the last action reported, which the timer passes on at each tick. Both lambdas refer
    // to this local; it is declared before the timer and so outlives it.
    bool accepted = false;
    QObject::connect(drag, &QDrag::actionChanged, &window,
                     [&accepted](Qt::DropAction action) { accepted = action != Qt::IgnoreAction; });
    QTimer follow;
    QObject::connect(&follow, &QTimer::timeout, &window,
                     [this, &accepted] { transfer_.tabDragFeedback(QCursor::pos(), accepted); });
    follow.start(kGhostFollowMs);
    dropped = drag->exec(Qt::MoveAction) == Qt::MoveAction;
    // Qt deletes the drag by itself after exec, so the pointer is dropped at once.
    tabDrag_ = nullptr;
  }
  tabDragActive_ = false;
  // Read straight after the loop, before the pointer can wander far from where the tab was
  // released.
  const QPoint released = QCursor::pos();
  const std::optional<ViewDropTicket> reply = transfer_.takeTabDropReply();
  // Over another window of the program its answer may still be on its way.
  const bool answerMayFollow = !reply && !pendingTabMove_ && !window.frameGeometry().contains(released) &&
                               (dropped || isMainFrameAt(released));
  // True only for a release outside this window with neither a reply nor a local move, and with
  // either an accepted drop or a main frame under the pointer. The transfer is told so before the
  // hover is cleared.
  transfer_.tabDragEnded(answerMayFollow);
  if (dragGhost_ != nullptr) dragGhost_->hide();
  endViewDragHover();
  if (reply && !pendingTabMove_) {
    // The view may have closed, or the window begun to exit, during the loop. A primary window is
    // addressed as window 1 whatever number its reply holds: primary with window 4 becomes 1.
    if (host_.workspace()->findView(viewId) != nullptr && !host_.exiting())
      transfer_.transferView(
          viewId, TransferWindow{reply->instance, reply->primary, reply->primary ? 1 : reply->window, 0},
          reply->ticket, true);
    return;
  }
  if (pendingTabMove_) {
    const PendingTabMove move = *pendingTabMove_;
    pendingTabMove_.reset();
    // The noted id is checked again, since events handled after the drop can have closed the view.
    if (host_.workspace()->findView(move.viewId) == nullptr) return;
    host_.storeTailState(move.viewId);
    host_.moveTabInWindow(move.viewId, move.target);
    return;
  }
  // A drop taken without a move, such as a tab put back in its place, ends here, as does one whose
  // answer is still awaited; opening a window now could give the tab two destinations.
  if (dropped || answerMayFollow) return;
  // Released outside this window and every other window of the program: the tab opens in a new linked
  // window there.
  if (!window.frameGeometry().contains(released) && QApplication::widgetAt(released) == nullptr) {
    if (host_.workspace()->findView(viewId) != nullptr && !host_.exiting())
      transfer_.moveTabToNewWindow(viewId, released, true);
  } else {
    // Reached when the pointer was over this window or another widget of this process and no drop
    // was taken.
    status_.setStatus(u"Nothing moved", false);
  }
}

// Decides whether a tab may land at the point and how to show it. It also updates the strip's
// marker, so each hover call has a visible effect.
DragAnswer TabDragComponent::answerViewDrag(const DragRequest& request) {
  DragAnswer answer;
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || host_.exiting() || !request.view) return answer;
  const std::optional<WorkspaceDropTarget> place = host_.dropTargetAt(request.point);
  // No place means the workspace has no view; a place that isn't present means the view exists but
  // the point can't take a tab, and then the marker is cleared.
  if (!place) return answer;
  const ViewDragTicket& ticket = *request.view;
  const bool local = ticket.instance == host_.instanceId() && ticket.process == ownProcess();
  // A tab from elsewhere goes on only if the transfer takes it; otherwise the label tells the user
  // why not.
  if (!local && !transfer_.takesGroupTab(request)) {
    answer.label = u"This Varnek window is not linked to the one the tab comes from - it cannot move here.";
    return answer;
  }
  const WorkspaceDropTarget& drop = *place;
  if (!drop.present) {
    host_.showTabDropMarker(0, -1, false);
    return answer;
  }
  // Another window's view ids mean nothing here: its tab can go anywhere a split fits.
  const TabMoveResult judged =
      local ? workspace->layout().canMoveTab(ticket.view, drop.target) : TabMoveResult::Moved;
  if (judged == TabMoveResult::Refused) return answer;
  // Accepted so that the dragging side sees a taken drop. A tab from another window never gets
  // here, as it is judged Moved above.
  if (judged == TabMoveResult::NothingToDo) {
    host_.showTabDropMarker(0, -1, false);
    answer.accepts = true;
    answer.label = ticket.caption + u" stays where it is";
    return answer;
  }
  // The split check applies to local and foreign tabs alike, because the new pane would be in this
  // workspace either way.
  if (drop.target.placement != TabPlacement::Into) {
    // The new split must fit the workspace file, as every split does.
    if (const Checked<void> allowed = workspace->checkSplit(drop.target.paneId); !allowed) {
      answer.label = allowed.problem();
      return answer;
    }
  }
  answer.accepts = true;
  if (drop.overStrip) {
    host_.showTabDropMarker(drop.target.paneId, static_cast<int>(drop.target.index), true);
  } else {
    host_.showTabDropMarker(0, -1, false);
    answer.highlight = drop.highlight;
    // If the pane has no group on screen, the area to be highlighted serves as its frame.
    const QRect pane = host_.paneRect(drop.target.paneId).value_or(drop.highlight);
    answer.marker = DropZoneFrame{pane, drop.splitSideBySide, drop.splitStacked, drop.target.placement};
  }
  // Tested for local tabs only: a foreign view id could equal one in use here and name the wrong
  // pane.
  const bool samePane = local && workspace->layout().findLeafOf(ticket.view).paneId == drop.target.paneId;
  answer.label = moveLabel(ticket.caption, drop.target.placement, samePane);
  if (!local) answer.label += u" (from another window)";
  return answer;
}

bool TabDragComponent::takesDrag(const QMimeData* data) const {
  return carriesViewDrag(data);
}

// Called with drop false while hovering and true on release. Once the answer accepts, the request
// is known to exist, which the later uses of it rely on.
void TabDragComponent::answerDrag(QDropEvent& event, bool drop) {
  const QPoint screen = host_.window().mapToGlobal(event.position().toPoint());
  const std::optional<DragRequest> request =
      event.mimeData() != nullptr ? viewDragRequestOf(*event.mimeData(), screen) : std::nullopt;
  const DragAnswer answer = request ? answerViewDrag(*request) : DragAnswer{};
  if (!answer.accepts) {
    event.ignore();
    host_.hideDropFeedback();
    status_.setStatus(answer.label, false);
    if (drop) endViewDragHover();
    return;
  }
  const bool foreign =
      request->view->instance != host_.instanceId() || request->view->process != ownProcess();
  if (drop && foreign) {
    // Taken only when the dragging window heard where the tab goes; it moves the tab over the socket.
    if (transfer_.answerViewDrop(*request)) {
      event.setDropAction(Qt::MoveAction);
      event.accept();
    } else {
      event.ignore();
    }
    status_.setStatus(std::u16string(), false);
    return;
  }
  event.setDropAction(Qt::MoveAction);
  event.accept();
  if (drop) {
    endViewDragHover();
    // The place is worked out afresh at the drop, and only a real move is noted. Nothing moves
    // yet, as the drag loop is still on the stack; OnTabDrag does it afterwards.
    const std::optional<WorkspaceDropTarget> target = host_.dropTargetAt(screen);
    if (target && target->present && tabDragActive_ &&
        host_.workspace()->layout().canMoveTab(request->view->view, target->target) == TabMoveResult::Moved)
      pendingTabMove_ = PendingTabMove{request->view->view, target->target};
    status_.setStatus(std::u16string(), false);
    return;
  }
  host_.showDropFeedback(answer);
  status_.setStatus(answer.label, false);
}

void TabDragComponent::endViewDragHover() {
  host_.hideDropFeedback();
  // Pane 0 with index -1 and valid false is the call that removes the marker.
  host_.showTabDropMarker(0, -1, false);
}

// The ghost is made on first use and then reused; OnTabDrag hides it when a drag ends.
void TabDragComponent::showDragGhost(QPoint screen, std::u16string_view hint) {
  if (dragGhost_ == nullptr) dragGhost_ = new DragGhost(&host_.window());
  dragGhost_->showAt(screen, tabDragCaption_, std::u16string(hint));
}

void TabDragComponent::showNewWindowCursor(bool shown) {
  // Set only on a change: the drag loop changes the cursor whenever the pixmap is another one.
  if (tabDrag_ == nullptr || shown == tabDragOwnCursor_) return;
  tabDragOwnCursor_ = shown;
  // The cursor belongs to Qt::IgnoreAction, the state in which no target takes the tab. A null
  // pixmap gives back the platform's own cursor.
  tabDrag_->setDragCursor(shown ? newWindowDragCursor(host_.window().devicePixelRatioF()) : QPixmap(),
                          Qt::IgnoreAction);
}

void TabDragComponent::subscribe(FrameEvents& events) {
  // The message carries 64 bits and the view id is its lower 32. The handler holds this
  // component's address, so the component must exist whenever the message is delivered.
  events.messages.subscribe(FrameMessage::TabDrag,
                            [this](std::uint64_t viewId) { OnTabDrag(static_cast<std::uint32_t>(viewId)); });
}

// Offered once per interface, so that peers can find the part they need without knowing this
// class.
void TabDragComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IDropTarget>(*this);
  peers.offer<ITabDragHover>(*this);
  peers.offer<ITabDragFeedback>(*this);
}

}  // namespace qv::app
