// Moving a tab to another window of the group: choosing the target, describing the tab, handing it
// over on a worker, and closing the tab here only when the other window confirmed it took it.

#include <unistd.h>

#include <cwctype>
#include <thread>

#include "app/frame/messages/FrameMessages.h"
#include "app/linked/LinkedWindowState.h"
#include "app/transfer/TransferRefusal.h"
#include "app/transfer/TransferTargets.h"
#include "app/transfer/WindowMenuIds.h"
#include "core/base/Format.h"
#include "core/ids/Identifier.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/leftovers/ProcessLeftovers.h"
#include "ipc/pipe/PipeClient.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kTransferTimeoutMs = 10'000;
// Counted in UTF-16 units, as substr cuts the caption.
constexpr std::size_t kMaxTransferCaption = 512;
constexpr int kOpenCopyInNewWindow = 40695;
constexpr char16_t kStandaloneMove[] =
    u"This window was started separately (--new-instance) - it has no linked windows to move tabs to";

}  // namespace

// The order of the result matters: onMoveTabCommand builds the list again and uses the command's
// offset from kFirstWindowEntry as the index. The process id is 0 for each target found here; a
// window just started by moveTabToNewWindow carries a real one.
std::vector<CMainFrame::TransferWindow> CMainFrame::transferTargets() const {
  std::vector<TransferWindow> targets;
  if (role_ == WindowRole::Standalone || !linkedState_) return targets;
  if (role_ == WindowRole::Linked) {
    bool mainListed = false;
    for (const LinkedWindowInfo& window : linkedState_->groupList) {
      if (window.instance == windowId_) continue;
      mainListed = mainListed || window.primary;
      // The main window is numbered 1 here, whatever number its list entry holds.
      targets.push_back(
          TransferWindow{window.instance, window.primary, window.primary ? 1 : window.window, 0});
    }
    // A linked window can still offer the main window when the group list lacks it, unless it is
    // known to be gone. The empty instance id is enough, because transferView reaches a primary
    // target through mainPipeName_.
    if (!mainListed && !linkedState_->noMainWindow)
      targets.insert(targets.begin(), TransferWindow{{}, true, 1, 0});
    return targets;
  }
  // For the remaining role the targets come from the peers themselves; one whose window number is
  // 0 is left out.
  for (const LinkedPeer& peer : linkedState_->peers.peers())
    if (peer.window != 0) targets.push_back(TransferWindow{peer.instance, false, peer.window, 0});
  return targets;
}

std::u16string CMainFrame::transferTargetTitle(const TransferWindow& target) const {
  std::u16string title;
  if (linkedState_) {
    for (const LinkedWindowInfo& window : linkedState_->groupList)
      if (window.instance == target.instanceId) title = window.title;
    // A known peer's own title replaces the one from the group list.
    if (const LinkedPeer* peer = linkedState_->peers.find(target.instanceId)) title = peer->title;
  }
  std::u16string label = transferTargetLabel(target);
  // The label is also used in the middle of status sentences, so it is capitalised just for this
  // title. A label "window 2" with the title "app.log" becomes "Window 2 - app.log".
  if (!label.empty()) label[0] = static_cast<char16_t>(std::towupper(label[0]));
  return title.empty() ? label : label + u" - " + title;
}

// Checks and describes the tab on the calling thread, records the move as pending, then leaves the
// exchange to a worker. The tab stays open here until OnTransferResults learns that the other
// window took it.
void CMainFrame::transferView(std::uint32_t viewId, const TransferWindow& target,
                              const std::u16string& ticket, bool) {
  if (!workspace_ || exiting_ || workspace_->findView(viewId) == nullptr || !backgroundExecutor_) return;
  if (role_ == WindowRole::Standalone) {
    setStatus(kStandaloneMove, true);
    return;
  }
  // Comes before the refusal check and describeView, so that both see the workspace after the tail
  // state has been stored.
  storeTailState(viewId);
  if (const std::optional<std::u16string> refusal = transferRefusal(*workspace_, viewId)) {
    setStatus(*refusal, true);
    return;
  }
  auto described = workspace_->describeView(viewId);
  auto transferId = newRandomId();
  if (!described || !transferId) {
    setStatus(u"This tab cannot move to another window", true);
    return;
  }
  ViewTransferDescriptor transfer = std::move(*described);
  transfer.transferId = *transferId;
  transfer.group = groupId_;
  transfer.sourceInstance = windowId_;
  transfer.sourceView = viewId;
  transfer.caption = workspace_->displayNameOf(viewId).substr(0, kMaxTransferCaption);
  if (transfer.caption.empty()) transfer.caption = u"tab";
  transfer.ticket = ticket;
  // Measured on the written form once all fields are set, since the caption and the ticket count
  // towards the limit as well.
  if (writeViewTransfer(transfer).size() > kMaxViewTransferBytes) {
    setStatus(u"This tab's configuration is too large to move to another window", true);
    return;
  }
  const std::u16string label = transferTargetLabel(target);
  LinkedWindowState& state = linkedState();
  // Recorded before the job is posted, so that the result finds its entry however fast the worker
  // is. The checks that can refuse the move come earlier and therefore leave no entry behind.
  if (!state.pending.add(PendingTransfer{transfer.transferId, viewId, transfer.caption, label,
                                         std::chrono::steady_clock::now()})) {
    setStatus(transfer.caption + u" is moving already", false);
    return;
  }
  // The main window has one known pipe name; for another window the name is derived from the
  // product name and its instance id.
  const std::u16string pipe =
      target.primary
          ? mainPipeName_
          : InstanceCoordinator(windowInstanceScope(start_->productName, target.instanceId)).pipeName();
  setStatus(u"Moving " + transfer.caption + u" to " + label + u"…", false);
  appLog(LogCategory::Application, u"Moving a tab to " + label + u": " + transfer.caption);

  backgroundExecutor_->post(
      [frame = this, alive = alive_, results = state.results, pipe, transfer = std::move(transfer),
       instance = windowId_, group = groupId_, process = target.processId] {
        TransferLink link;
        // The link's functions refer to the job's own variables, so they must not be kept beyond
        // this job.
        link.send = [&](bool question, const std::string& payload, std::uint32_t timeoutMs) {
          IpcCommand command;
          command.kind = question ? IpcKind::TransferQuestion : IpcKind::ViewTransfer;
          command.instanceId = instance;
          command.groupId = group;
          command.queryArguments = payload;
          return sendIpcQuery(pipe, command, timeoutMs);
        };
        link.alive = [&] { return alive->load(); };
        link.targetRunning = [&] { return isProcessRunning(process); };
        link.tickNow = transferTickNow;
        link.sleep = [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        ViewTransferOutcome outcome = exchangeViewTransfer(transfer, process, kTransferTimeoutMs, link);
        {
          // The outcome is stored before the message is posted, so the handler finds it there. The
          // inner block releases the lock before posting.
          const std::lock_guard lock(results->mutex);
          results->finished.emplace_back(transfer.transferId, std::move(outcome));
        }
        if (alive->load()) postFrameMessage(frame, FrameMessage::TabTransfer);
        return false;
      },
      "view transfer");
}

void CMainFrame::moveTabToNewWindow(std::uint32_t viewId, std::optional<QPoint> point, bool fromDrag) {
  if (!workspace_ || workspace_->findView(viewId) == nullptr) return;
  if (role_ == WindowRole::Standalone) {
    setStatus(u"This window was started separately (--new-instance) - it cannot open linked windows", true);
    return;
  }
  // A tab that cannot be handed over is refused before a window is started for it.
  if (const std::optional<std::u16string> refusal = transferRefusal(*workspace_, viewId)) {
    setStatus(*refusal, true);
    return;
  }
  // If no window could be started, the tab simply stays here. The new window has no number yet, so
  // the target holds 0 and is identified by its instance and process ids.
  if (std::optional<SpawnedWindow> spawned = spawnLinked({}, 0, false, point))
    transferView(viewId, TransferWindow{spawned->instanceId, false, 0, spawned->processId}, {}, fromDrag);
}

// Returns true once the id is recognised, even if the move is then refused; transferView and
// moveTabToNewWindow show their refusals themselves.
bool CMainFrame::onMoveTabCommand(int commandId, std::uint32_t viewId) {
  if (commandId == kMoveToNewWindow) {
    moveTabToNewWindow(viewId, std::nullopt, false);
    return true;
  }
  if (commandId == kOpenCopyInNewWindow) {
    openCopyInNewWindow(viewId);
    return true;
  }
  if (commandId < kFirstWindowEntry || commandId >= kFirstWindowEntry + kMaxWindowEntries) return false;
  const std::vector<TransferWindow> targets = transferTargets();
  const auto index = static_cast<std::size_t>(commandId - kFirstWindowEntry);
  // The list is read afresh and may be shorter than when the command was offered. With two targets
  // left, kFirstWindowEntry + 2 is not handled.
  if (index >= targets.size()) return false;
  transferView(viewId, targets[index], {}, false);
  return true;
}

void CMainFrame::OnTransferResults() {
  if (!linkedState_) return;
  LinkedWindowState& state = *linkedState_;
  std::vector<std::pair<std::u16string, ViewTransferOutcome>> finished;
  {
    const std::lock_guard lock(state.results->mutex);
    // Swapping takes all the results at once and keeps the lock short, so workers do not wait
    // while tabs are closed and messages shown. A later message may then find the list empty,
    // which does no harm.
    finished.swap(state.results->finished);
  }
  for (const auto& [transferId, outcome] : finished) {
    // Taking the entry out means each move is settled once; a result without an entry is ignored.
    // The entry also supplies the caption and target, which remain usable if the tab has been
    // closed meanwhile.
    const std::optional<PendingTransfer> pending = state.pending.take(transferId);
    if (!pending) continue;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          pending->time)
                        .count();
    const std::u16string settled = outcome.settledByStatus ? u" (settled by its status)" : u"";
    if (outcome.taken) {
      appLog(LogCategory::Application,
             format(u"Tab moved to {} in {} ms{}: {}", pending->target, ms, settled, pending->caption));
      // The user may have closed the tab during the exchange, so it is looked up again before
      // closing.
      if (workspace_ && workspace_->findView(pending->view) != nullptr) closeView(pending->view);
      setStatus(outcome.reply.alreadyOpen
                    ? format(u"{} was open in {} already - shown there", pending->caption, pending->target)
                    : format(u"Moved {} to {}", pending->caption, pending->target),
                false);
      scheduleLinkedRefresh();
      continue;
    }
    // Without a clear answer the tab is kept: it may then show in both windows, but it is not
    // lost. Both the log and the status mention that possibility.
    const bool unanswered = outcome.uncertain;
    logToOutput(LogCategory::Application,
                format(u"A tab was not moved to {}: {}{}{} ({} ms)", pending->target, outcome.text, settled,
                       std::u16string_view(unanswered ? u" - it may have opened there too" : u""), ms),
                pending->caption);
    setStatus(unanswered ? format(u"{} stays here - {} did not answer; it may show the tab too",
                                  pending->caption, pending->target)
                         : format(u"{} stays here - {}: {}", pending->caption, pending->target, outcome.text),
              true);
  }
}

}  // namespace qv::app
