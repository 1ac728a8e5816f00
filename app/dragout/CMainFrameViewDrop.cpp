// A tab dragged from one window of the group onto another. The desktop's drag data cannot carry an answer
// back from the window dropped on, so that window answers over the request socket of the dragging window:
// a drop ticket for the place, sent with the id the dragging window gave the drag. The dragging window
// takes the answer only for its own drag under way, once, and then moves the tab as Move to Window does.

#include <QDrag>

#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/dragout/DragGhost.h"
#include "app/dragout/MainFrameAt.h"
#include "app/frame/CMainFrame.h"
#include "app/linked/LinkedWindowState.h"
#include "app/tabdrag/TabDragCursor.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/ids/Identifier.h"
#include "core/log/AppLog.h"
#include "core/text/Utf.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "workspace/drag/ViewDropNotice.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The window thread waits for the answer while the drop is under way; the dragging window's thread runs
// its drag loop meanwhile and answers at once.
constexpr std::uint32_t kDropNoticeTimeoutMs = 2'000;
constexpr char kDropTaken[] = "taken";

void answerDropNotice(const IpcCommand& command, std::string_view refusal) {
  command.answer->set(refusal.empty() ? std::string(kDropTaken) : "refused: " + std::string(refusal));
}

}  // namespace

bool CMainFrame::takesGroupTab(const DragRequest& request) const {
  if (!request.view || request.dragId.empty() || role_ == WindowRole::Standalone || exiting_) return false;
  const ViewDragTicket& ticket = *request.view;
  if (ticket.group != groupId_ || ticket.instance == windowId_) return false;
  // The main window knows its linked windows; a linked window knows its group by the group id alone, as
  // the main window may not be listed yet.
  if (role_ == WindowRole::Main) return linkedState_ && linkedState_->peers.find(ticket.instance) != nullptr;
  return true;
}

std::u16string CMainFrame::viewDropPipe(const std::u16string& instance) const {
  if (role_ == WindowRole::Linked) {
    bool linkedPeer = false;
    if (linkedState_)
      for (const LinkedWindowInfo& window : linkedState_->groupList)
        linkedPeer = linkedPeer || (window.instance == instance && !window.primary);
    if (!linkedPeer) return mainPipeName_;
  }
  return InstanceCoordinator(windowInstanceScope(start_->productName, instance)).pipeName();
}

std::optional<std::u16string> CMainFrame::answerViewDrop(const DragRequest& request) {
  if (!workspace_ || workspaceView_ == nullptr || !takesGroupTab(request)) return std::nullopt;
  const WorkspaceDropTarget drop = workspaceView_->dropTargetAt(request.point);
  workspaceView_->showTabDropMarker(0, -1, false);
  dropFeedback_->hideDropFeedback();
  if (!drop.present) return std::nullopt;
  WorkspaceTarget target = drop.target;
  if (target.placement != TabPlacement::Into && workspace_->splitRefusal(target.paneId)) return std::nullopt;
  const auto issued = linkedState().dropTickets.issue(target, std::chrono::steady_clock::now());
  if (!issued) return std::nullopt;
  ViewDropNotice notice;
  notice.drag = request.dragId;
  notice.drop = ViewDropTicket{*issued, windowId_, role_ == WindowRole::Main,
                               role_ == WindowRole::Main ? 1u : windowNumber()};
  IpcCommand command;
  command.kind = IpcKind::ViewDrop;
  command.instanceId = windowId_;
  command.groupId = groupId_;
  command.queryArguments = writeViewDropNotice(notice);
  const Result<std::string> answer =
      sendIpcQuery(viewDropPipe(request.view->instance), command, kDropNoticeTimeoutMs);
  if (!answer || *answer != kDropTaken) {
    // The ticket is left to expire: nothing will come to redeem it.
    appLog(LogCategory::Application,
           u"A tab dropped from another window stays there: " +
               (answer ? utf8ToUtf16(*answer) : std::u16string(u"that window did not answer")));
    return std::nullopt;
  }
  return formatViewDropTicket(notice.drop);
}

void CMainFrame::takeViewDrop(const IpcCommand& command) {
  if (!command.answer || command.answer->isAbandoned()) return;
  std::u16string unreadable;
  const std::optional<ViewDropNotice> notice = readViewDropNotice(command.queryArguments, &unreadable);
  if (!notice) return answerDropNotice(command, "the drop could not be read: " + utf16ToUtf8(unreadable));
  LinkedWindowState* state = linkedState_.get();
  if (role_ == WindowRole::Standalone || command.groupId != groupId_)
    return answerDropNotice(command, "the window is not linked to this one");
  if (state == nullptr || state->activeDragId.empty() || notice->drag != state->activeDragId ||
      std::chrono::steady_clock::now() > state->dragAnswerBy)
    return answerDropNotice(command, "no such drag under way");
  if (notice->drop.instance != command.instanceId || command.instanceId == windowId_)
    return answerDropNotice(command, "the drop names another window than the one that sent it");
  // Used once: a second answer to the same drag is refused.
  state->activeDragId.clear();
  answerDropNotice(command, {});
  if (tabDragActive_) {
    state->dropReply = notice->drop;
    return;
  }
  // The drag ended before the answer came: the tab moves now.
  const ViewDropTicket& drop = notice->drop;
  if (workspace_ && !exiting_ && workspace_->findView(state->dragView) != nullptr)
    transferView(state->dragView,
                 TransferWindow{drop.instance, drop.primary, drop.primary ? 1 : drop.window, 0}, drop.ticket,
                 true);
}

bool CMainFrame::tabDragFeedback(QPoint screen, bool accepted) {
  if (!tabDragActive_) return false;
  const bool newWindow = !accepted && role_ != WindowRole::Standalone && !frameGeometry().contains(screen) &&
                         !isMainFrameAt(screen);
  if (dragGhost_ == nullptr) dragGhost_ = new DragGhost(this);
  dragGhost_->showAt(screen, tabDragCaption_, newWindow ? u"Release: in a new window" : u"");
  // Set only on a change: the drag loop changes the cursor whenever the pixmap is another one.
  if (tabDrag_ != nullptr && newWindow != tabDragOwnCursor_) {
    tabDragOwnCursor_ = newWindow;
    tabDrag_->setDragCursor(newWindow ? newWindowDragCursor(devicePixelRatioF()) : QPixmap(),
                            Qt::IgnoreAction);
  }
  return newWindow;
}

std::u16string CMainFrame::issueTabDragId() {
  if (role_ == WindowRole::Standalone) return {};
  LinkedWindowState& state = linkedState();
  state.dropReply.reset();
  auto id = newRandomId();
  state.activeDragId = id ? std::move(*id) : std::u16string();
  state.dragAnswerBy = std::chrono::steady_clock::time_point::max();
  return state.activeDragId;
}

std::optional<ViewDropTicket> CMainFrame::takeTabDropReply() {
  if (!linkedState_) return std::nullopt;
  std::optional<ViewDropTicket> reply = std::move(linkedState_->dropReply);
  linkedState_->dropReply.reset();
  return reply;
}

}  // namespace qv::app
