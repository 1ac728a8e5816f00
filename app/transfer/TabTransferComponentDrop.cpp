// A tab dragged from one window of the group onto another. The desktop's drag data cannot carry an answer
// back from the window dropped on, so that window answers over the request socket of the dragging window:
// a drop ticket for the place, sent with the id the dragging window gave the drag. The dragging window
// takes the answer only for its own drag under way, once, and then moves the tab as Move to Window does.

#include "app/transfer/TabTransferComponent.h"

#include <QPoint>

#include <algorithm>

#include "app/dragout/MainFrameAt.h"
#include "app/transfer/ITabDragFeedback.h"
#include "app/transfer/ITabTransferHost.h"
#include "app/transfer/ITransferGroup.h"
#include "app/transfer/TabTransferState.h"
#include "app/views/drag/ViewDrag.h"
#include "core/ids/Identifier.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/InstanceCoordinator.h"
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
// How long after the release an answer of the window dropped on is still taken; it waits 2 s for ours.
constexpr std::chrono::milliseconds kLateDropAnswer{2'500};

void answerDropNotice(const IpcCommand& command, std::string_view refusal) {
  command.answer->set(refusal.empty() ? std::string(kDropTaken) : "refused: " + std::string(refusal));
}

}  // namespace

bool TabTransferComponent::takesGroupTab(const DragRequest& request) const {
  if (!request.view || request.dragId.empty() || host_.windowRole() == WindowRole::Standalone ||
      host_.exiting())
    return false;
  const ViewDragTicket& ticket = *request.view;
  if (ticket.group != host_.groupId() || ticket.instance == host_.instanceId()) return false;
  // The main window knows its linked windows; a linked window knows its group by the group id alone, as
  // the main window may not be listed yet.
  if (host_.windowRole() == WindowRole::Main) {
    const std::vector<LinkedPeer>& peers = group_.linkedPeers();
    return std::any_of(peers.begin(), peers.end(),
                       [&](const LinkedPeer& peer) { return peer.instance == ticket.instance; });
  }
  return true;
}

std::u16string TabTransferComponent::viewDropPipe(const std::u16string& instance) const {
  if (host_.windowRole() == WindowRole::Linked) {
    bool linkedPeer = false;
    for (const LinkedWindowInfo& window : group_.linkedGroupList())
      linkedPeer = linkedPeer || (window.instance == instance && !window.primary);
    if (!linkedPeer) return host_.mainPipeName();
  }
  return InstanceCoordinator(windowInstanceScope(start_.productName, instance)).pipeName();
}

std::optional<std::u16string> TabTransferComponent::answerViewDrop(const DragRequest& request) {
  if (!host_.workspace() || !takesGroupTab(request)) return std::nullopt;
  const std::optional<WorkspaceDropTarget> drop = host_.dropTargetAt(request.point);
  if (!drop) return std::nullopt;
  host_.hideDropFeedback();
  if (!drop->present) return std::nullopt;
  WorkspaceTarget target = drop->target;
  if (target.placement != TabPlacement::Into && !host_.workspace()->checkSplit(target.paneId))
    return std::nullopt;
  const auto issued = state_->dropTickets.issue(target, std::chrono::steady_clock::now());
  if (!issued) return std::nullopt;
  ViewDropNotice notice;
  notice.drag = request.dragId;
  notice.drop = ViewDropTicket{*issued, host_.instanceId(), host_.windowRole() == WindowRole::Main,
                               host_.windowRole() == WindowRole::Main ? 1u : group_.windowNumber()};
  IpcCommand command;
  command.kind = IpcKind::ViewDrop;
  command.instanceId = host_.instanceId();
  command.groupId = host_.groupId();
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

void TabTransferComponent::takeViewDrop(const IpcCommand& command) {
  if (!command.answer || command.answer->isAbandoned()) return;
  const Checked<ViewDropNotice> notice = readViewDropNotice(command.queryArguments);
  if (!notice)
    return answerDropNotice(command, "the drop could not be read: " + utf16ToUtf8(notice.problem()));
  TabTransferState* state = state_.get();
  if (host_.windowRole() == WindowRole::Standalone || command.groupId != host_.groupId())
    return answerDropNotice(command, "the window is not linked to this one");
  if (state->activeDragId.empty() || notice->drag != state->activeDragId ||
      std::chrono::steady_clock::now() > state->dragAnswerBy)
    return answerDropNotice(command, "no such drag under way");
  if (notice->drop.instance != command.instanceId || command.instanceId == host_.instanceId())
    return answerDropNotice(command, "the drop names another window than the one that sent it");
  // Used once: a second answer to the same drag is refused.
  state->activeDragId.clear();
  answerDropNotice(command, {});
  if (peers_->drags.tabDragActive()) {
    state->dropReply = notice->drop;
    return;
  }
  // The drag ended before the answer came: the tab moves now.
  const ViewDropTicket& drop = notice->drop;
  if (host_.workspace() && !host_.exiting() && host_.workspace()->findView(state->dragView) != nullptr)
    transferView(state->dragView,
                 TransferWindow{drop.instance, drop.primary, drop.primary ? 1 : drop.window, 0}, drop.ticket,
                 true);
}

bool TabTransferComponent::tabDragFeedback(QPoint screen, bool accepted) {
  if (!peers_->drags.tabDragActive()) return false;
  const bool newWindow = !accepted && host_.windowRole() != WindowRole::Standalone &&
                         !host_.windowContains(screen) && !isMainFrameAt(screen);
  peers_->drags.showDragGhost(screen, newWindow ? u"Release: in a new window" : u"");
  peers_->drags.showNewWindowCursor(newWindow);
  return newWindow;
}

std::u16string TabTransferComponent::issueTabDragId(std::uint32_t viewId) {
  if (host_.windowRole() == WindowRole::Standalone) return {};
  TabTransferState& state = *state_;
  state.dropReply.reset();
  auto id = newRandomId();
  state.activeDragId = id ? std::move(*id) : std::u16string();
  state.dragAnswerBy = std::chrono::steady_clock::time_point::max();
  state.dragView = viewId;
  return state.activeDragId;
}

std::optional<ViewDropTicket> TabTransferComponent::takeTabDropReply() {
  std::optional<ViewDropTicket> reply = std::move(state_->dropReply);
  state_->dropReply.reset();
  return reply;
}

void TabTransferComponent::tabDragEnded(bool answerMayFollow) {
  if (answerMayFollow) {
    state_->dragAnswerBy = std::chrono::steady_clock::now() + kLateDropAnswer;
  } else {
    state_->activeDragId.clear();
  }
}

}  // namespace qv::app
