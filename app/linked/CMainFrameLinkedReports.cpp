// The talk of a linked group: a linked window reports its title and tabs to the main window, the main
// window keeps the list of its linked windows and pushes the group's list back, and the watches on each
// other's processes ring the doorbell when one ends.

#include <unistd.h>

#include "app/frame/messages/FrameMessages.h"
#include "app/linked/LinkedPipes.h"
#include "app/linked/LinkedWindowState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kLinkedReportDelayMs = 1000;
constexpr std::int64_t kPeersPushDelayMs = 300;
constexpr std::uint32_t kReportTimeoutMs = 3000;
constexpr std::uint32_t kListTimeoutMs = 1500;
// Kept short because the closing message is sent on the calling thread, which waits for it.
constexpr std::uint32_t kClosingTimeoutMs = 300;
constexpr std::uint32_t kForwardTimeoutMs = 3000;

}  // namespace

const std::vector<LinkedWindowInfo>& CMainFrame::linkedGroupList() const {
  // Gives the returned reference something lasting to point to while there is no linked state.
  static const std::vector<LinkedWindowInfo> kNone;
  return linkedState_ ? linkedState_->groupList : kNone;
}

std::vector<std::u16string> CMainFrame::linkedPeerNames() const {
  std::vector<std::u16string> names;
  if (!linkedState_) return names;
  for (const LinkedPeer& peer : linkedState_->peers.peers())
    names.push_back(peer.window == 0 ? std::u16string(u"A new window (starting)")
                                     : format(u"Window {}", peer.window));
  return names;
}

void CMainFrame::scheduleLinkedRefresh() {
  if (role_ != WindowRole::Linked || destroyed_ || exiting_) return;
  timers_.start(14, kLinkedReportDelayMs);
}

// Gathers the title and tabs on the calling thread and sends them from the background executor.
// The outcome comes back as a kReportSent ring, which ends the in-flight state.
void CMainFrame::reportToPrimary() {
  timers_.kill(14);
  if (role_ != WindowRole::Linked || destroyed_ || !backgroundExecutor_ || !workspace_) return;
  LinkedWindowState& state = linkedState();
  // One report travels at a time. A request made meanwhile is only noted, and the ring that ends
  // the current report schedules another with the state of that moment.
  if (state.reportInFlight) {
    state.reportAgain = true;
    return;
  }
  const std::u16string title = ui::fromQString(windowTitle()).substr(0, kMaxLinkedTitle);
  std::vector<std::u16string> names;
  std::uint32_t active = 0;
  const ViewState* activeView = workspace_->activeView();
  for (const std::uint32_t paneId : workspace_->layout().paneIds()) {
    for (const std::uint32_t viewId : workspace_->layout().findPane(paneId)->pane().tabs) {
      // The index counts through all panes in order: with tabs {3, 5} in the first pane, {8} in
      // the second and view 8 active, it is 2. Without an active view it stays 0.
      if (activeView != nullptr && activeView->viewId == viewId)
        active = static_cast<std::uint32_t>(names.size());
      names.push_back(workspace_->displayNameOf(viewId));
    }
  }
  state.lastReportedTitle = title;
  IpcCommand report = buildLinkedReport(windowId_, groupId_, state.number.number, title, names, active,
                                        static_cast<std::uint64_t>(winId()), {});
  state.reportInFlight = true;
  backgroundExecutor_->post(
      [frame = this, alive = alive_, pipe = mainPipeName_, report = std::move(report)] {
        // The pipe name and report are held by the task itself, so the frame is touched only after
        // alive is checked. A failed send is passed on as process 0.
        const Result<std::uint32_t> sent = sendIpcCommand(pipe, report, kReportTimeoutMs);
        if (alive->load())
          postFrameMessage(frame, FrameMessage::LinkedDoorbell, doorbell(kReportSent, sent ? *sent : 0));
        return false;
      },
      "linked report");
}

void CMainFrame::OnLinkedDoorbell(std::uint64_t value) {
  if (destroyed_) return;
  LinkedWindowState& state = linkedState();
  // The low byte is the kind of ring and the rest a number: process 4242 arrives as 4242 * 256
  // plus the kind. For kActivateFailed the number is a window's, not a process id.
  const std::uint64_t ring = value & 0xFF;
  const auto process = static_cast<std::uint32_t>(value >> 8);
  if (ring == kLinkedEnded) {
    sweepEndedLinkedWindows();
    // While the group is closing, each ended window lets the exit be tried again.
    if (state.closing) exitWithLinkedWindows();
  } else if (ring == kMainEnded) {
    primaryGone();
  } else if (ring == kSuccessionEnded) {
    onSuccessionResult();
  } else if (ring == kActivateFailed) {
    setStatus(format(u"Window {} cannot be brought to the front", process), true);
  } else if (ring == kReportSent) {
    state.reportInFlight = false;
    if (process != 0) {
      if (state.noMainWindow)
        appLog(LogCategory::Application,
               format(u"Window {} reports to the main window again", state.number.number));
      state.noMainWindow = false;
      state.mainProcess = process;
      // The watch is renewed only when another process answered, so repeated reports to the same
      // main window keep the existing one.
      if (!state.mainWatch || state.mainWatch->processId() != process)
        state.mainWatch = ProcessWatch::watch(process, [frame = this, alive = alive_] {
          if (alive->load()) postFrameMessage(frame, FrameMessage::LinkedDoorbell, doorbell(kMainEnded));
        });
    } else if (!state.mainWatch && role_ == WindowRole::Linked) {
      // With no answer and no watch, nothing else would signal that the main window is gone, so it
      // is treated as ended. Where a watch exists, a failed report alone changes nothing.
      OnLinkedDoorbell(doorbell(kMainEnded));
    }
    if (state.reportAgain) {
      state.reportAgain = false;
      scheduleLinkedRefresh();
    }
  }
}

// The main window's side of the reports: a closing message removes the peer, and any other command
// adds or updates it. Both end in a push of the list to the group.
void CMainFrame::linkedCommand(const IpcCommand& command) {
  if (role_ != WindowRole::Main) return;
  // A message from this window or process must not enter it as its own linked window.
  if (command.instanceId == windowId_ || command.clientProcessId == static_cast<std::uint32_t>(::getpid()))
    return;
  LinkedWindowState& state = linkedState();
  if (command.kind == IpcKind::LinkedWindowClosed) {
    // Looked up before the removal, which would take away the number the log needs.
    if (const LinkedPeer* peer = state.peers.find(command.instanceId))
      appLog(LogCategory::Application, format(u"Linked window {} closed", peer->window));
    state.peers.remove(command.instanceId);
    state.watches.erase(command.instanceId);
    schedulePeersPush();
    if (state.closing) exitWithLinkedWindows();
    return;
  }
  LinkedPeer peer;
  peer.instance = command.instanceId;
  peer.group = command.groupId;
  peer.window = command.windowNumber.value_or(0);
  peer.pid = command.clientProcessId;
  peer.title = command.title.value_or(u"");
  peer.sources = command.paths;
  peer.active = command.activeSource.value_or(0);
  peer.node = command.nodeId;
  const LinkedPeer* known = state.peers.find(peer.instance);
  // A peer known only with number 0 was still starting, so its first numbered report also counts
  // as joining. This is settled before upsert, which changes the stored peer.
  const bool isNew = known == nullptr || known->window == 0;
  // The number and count are read now because peer is moved into the list below.
  const std::uint32_t number = peer.window;
  const std::size_t sources = peer.sources.size();
  if (Status kept = state.peers.upsert(std::move(peer)); !kept) {
    logToOutput(LogCategory::Application, u"A linked window could not join: " + errorText(kept.error()));
    // A refused peer gets no watch and causes no push.
    return;
  }
  LinkedWatch& watch = state.watches[command.instanceId];
  // Later reports from the same process keep its watch; a changed process id replaces it.
  if (!watch.watch || watch.watch->processId() != command.clientProcessId)
    watch.watch = ProcessWatch::watch(command.clientProcessId, [frame = this, alive = alive_] {
      // The ring names no process: the sweep it starts has to find which windows ended.
      if (alive->load()) postFrameMessage(frame, FrameMessage::LinkedDoorbell, doorbell(kLinkedEnded));
    });
  if (isNew)
    appLog(LogCategory::Application, format(u"Linked window {} joined ({} source(s))", number, sources));
  schedulePeersPush();
}

void CMainFrame::schedulePeersPush() {
  if (role_ != WindowRole::Main || destroyed_) return;
  timers_.start(18, kPeersPushDelayMs);
}

// Sends one list to all numbered windows, with this window first as number 1. Peers still at 0 are
// left out both as entries and as receivers.
void CMainFrame::pushPeers() {
  timers_.kill(18);
  if (role_ != WindowRole::Main || destroyed_ || !backgroundExecutor_) return;
  std::vector<LinkedWindowInfo> windows{LinkedWindowInfo{windowId_, 1, {}, true}};
  std::vector<std::u16string> pipes;
  for (const LinkedPeer& peer : linkedState().peers.peers()) {
    if (peer.window == 0) continue;
    windows.push_back(LinkedWindowInfo{peer.instance, peer.window, peer.title, false});
    pipes.push_back(linkedWindowPipe(start_->productName, peer.instance));
  }
  if (pipes.empty()) return;
  IpcCommand list;
  list.kind = IpcKind::LinkedWindowList;
  list.groupId = groupId_;
  list.queryArguments = writeLinkedWindowList(windows);
  postToLinkedWindows(*backgroundExecutor_, std::move(pipes), std::move(list), kListTimeoutMs,
                      "linked window list");
}

void CMainFrame::adoptLinkedWindowList(const IpcCommand& command) {
  if (role_ != WindowRole::Linked || command.groupId != groupId_) return;
  // A list that cannot be read leaves the previous one in place.
  if (auto windows = readLinkedWindowList(command.queryArguments))
    linkedState().groupList = std::move(*windows);
}

// Sent directly rather than through the executor, so the attempt is over before this returns. It
// is skipped when the main window is known to be gone, which spares the wait.
void CMainFrame::sendLinkedClosing() {
  if (role_ != WindowRole::Linked || !linkedState_) return;
  LinkedWindowState& state = *linkedState_;
  if (!state.noMainWindow && !(state.mainWatch && state.mainWatch->hasEnded())) {
    IpcCommand closing;
    closing.kind = IpcKind::LinkedWindowClosed;
    closing.instanceId = windowId_;
    (void)sendIpcCommand(mainPipeName_, closing, kClosingTimeoutMs);
  }
  // Released only after the check above, which reads mainWatch.
  state.mainWatch.reset();
  state.watches.clear();
  if (state.ownCoordinator) state.ownCoordinator->stop();
}

// True means the command was queued, not that it arrived: the result of the send is dropped. False
// comes with a status message, so the caller need not add one.
bool CMainFrame::forwardToPrimary(const IpcCommand& command) {
  // Without linked state no loss of the main window has been recorded, so it counts as reachable.
  const bool reachable = linkedState_ == nullptr || !linkedState_->noMainWindow;
  if (role_ != WindowRole::Linked || !reachable || !backgroundExecutor_) {
    setStatus(u"There is no main Varnek window right now - try again in a moment", true);
    return false;
  }
  backgroundExecutor_->post(
      [pipe = mainPipeName_, command] {
        (void)sendIpcCommand(pipe, command, kForwardTimeoutMs);
        return false;
      },
      "to the main window");
  return true;
}

}  // namespace qv::app
