// The talk of a linked group: a linked window reports its title and tabs to the main window, the main
// window keeps the list of its linked windows and pushes the group's list back, and the watches on each
// other's processes ring the doorbell when one ends.

#include "app/linkedwindows/LinkedWindowsComponent.h"

#include <unistd.h>

#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/linkedwindows/LinkedPipes.h"
#include "app/linkedwindows/LinkedWindowState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The two delays gather a burst of changes into fewer messages. The timers repeat, but
// reportToPrimary and pushPeers stop their own timer first, so a start leads to one run.
constexpr std::int64_t kLinkedReportDelayMs = 1000;
constexpr std::int64_t kPeersPushDelayMs = 300;
constexpr std::uint32_t kReportTimeoutMs = 3000;
constexpr std::uint32_t kListTimeoutMs = 1500;
// Kept short because sendLinkedClosing sends on the calling thread, and the closing window waits
// for it.
constexpr std::uint32_t kClosingTimeoutMs = 300;
constexpr std::uint32_t kForwardTimeoutMs = 3000;

}  // namespace

// Looking at the peers does not create the state; the static empty list gives the returned
// reference something that outlives the call.
const std::vector<LinkedPeer>& LinkedWindowsComponent::linkedPeers() const {
  static const std::vector<LinkedPeer> kNone;
  return linkedState_ ? linkedState_->peers.peers() : kNone;
}

bool LinkedWindowsComponent::noMainWindow() const {
  return linkedState_ && linkedState_->noMainWindow;
}

const std::vector<LinkedWindowInfo>& LinkedWindowsComponent::linkedGroupList() const {
  static const std::vector<LinkedWindowInfo> kNone;
  return linkedState_ ? linkedState_->groupList : kNone;
}

std::vector<std::u16string> LinkedWindowsComponent::linkedPeerNames() const {
  std::vector<std::u16string> names;
  if (!linkedState_) return names;
  // Number 0 marks a window that is in the list but has not yet reported a number of its own.
  for (const LinkedPeer& peer : linkedState_->peers.peers())
    names.push_back(peer.window == 0 ? std::u16string(u"A new window (starting)")
                                     : format(u"Window {}", peer.window));
  return names;
}

void LinkedWindowsComponent::scheduleLinkedRefresh() {
  if (host_.windowRole() != WindowRole::Linked || host_.destroyed() || host_.exiting()) return;
  reportTimer_.start(kLinkedReportDelayMs);
}

// Gathers the title and tabs here, then sends them from a background task. The answer comes back
// through the doorbell as kReportSent, with the main window's process id or 0 for a failed send.
void LinkedWindowsComponent::reportToPrimary() {
  reportTimer_.stop();
  if (host_.windowRole() != WindowRole::Linked || host_.destroyed() || !executors_.backgroundExecutor() ||
      !host_.workspace())
    return;
  LinkedWindowState& state = linkedState();
  // One report is under way at a time. A change meanwhile only sets reportAgain, and the doorbell
  // handler then schedules a new report with the tabs as they are at that time.
  if (state.reportInFlight) {
    state.reportAgain = true;
    return;
  }
  const std::u16string title = host_.windowTitle().substr(0, kMaxLinkedTitle);
  std::vector<std::u16string> names;
  std::uint32_t active = 0;
  const ViewState* activeView = host_.workspace()->activeView();
  for (const std::uint32_t paneId : host_.workspace()->layout().paneIds()) {
    for (const std::uint32_t viewId : host_.workspace()->layout().findPane(paneId)->pane().tabs) {
      // The index runs across all panes in layout order and is read before the name is added: with
      // three tabs in the first pane, the second tab of the next pane gets 4. It stays 0 without
      // an active tab.
      if (activeView != nullptr && activeView->viewId == viewId)
        active = static_cast<std::uint32_t>(names.size());
      names.push_back(host_.workspace()->displayNameOf(viewId));
    }
  }
  state.lastReportedTitle = title;
  IpcCommand report =
      buildLinkedReport(host_.instanceId(), host_.groupId(), state.number.number, title, names, active,
                        static_cast<std::uint64_t>(host_.nativeWindowId()), {});
  // Cleared only when the doorbell brings kReportSent, so the task has to ring after a failed send
  // too; otherwise no further report would be sent.
  state.reportInFlight = true;
  executors_.backgroundExecutor()->post(
      [ring = host_.doorbellPoster(), pipe = host_.mainPipeName(), report = std::move(report)] {
        // The task works on its own copies and touches no member, since it runs on another thread
        // and may outlast the window.
        const Result<std::uint32_t> sent = sendIpcCommand(pipe, report, kReportTimeoutMs);
        ring(doorbell(kReportSent, sent ? *sent : 0));
        return false;
      },
      "linked report");
}

void LinkedWindowsComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::LinkedDoorbell,
                            [this](std::uint64_t value) { OnLinkedDoorbell(value); });
  // A tab moved, added or closed changes what the main window lists of this one.
  events.layoutChanged.subscribe([this] { scheduleLinkedRefresh(); });
}

void LinkedWindowsComponent::OnLinkedDoorbell(std::uint64_t value) {
  // Background tasks and process watches can ring late, when the window is already destroyed.
  if (host_.destroyed()) return;
  LinkedWindowState& state = linkedState();
  // The low byte is the event and the rest its value: 0x4D205 is event 5 with 0x4D2, or 1234. For
  // kActivateFailed that value is a window number, not a process id.
  const std::uint64_t ring = value & 0xFF;
  const auto process = static_cast<std::uint32_t>(value >> 8);
  if (ring == kLinkedEnded) {
    sweepEndedLinkedWindows();
    // While an exit waits, the end of a window is acted on at once instead of at the next poll.
    if (state.closing) exitWithLinkedWindows();
  } else if (ring == kMainEnded) {
    primaryGone();
  } else if (ring == kSuccessionEnded) {
    onSuccessionResult();
  } else if (ring == kActivateFailed) {
    status_.setStatus(format(u"Window {} cannot be brought to the front", process), true);
  } else if (ring == kReportSent) {
    state.reportInFlight = false;
    if (process != 0) {
      if (state.noMainWindow)
        appLog(LogCategory::Application,
               format(u"Window {} reports to the main window again", state.number.number));
      state.noMainWindow = false;
      state.mainProcess = process;
      // The watch is replaced only when a different process answers as the main window; repeated
      // reports to the same one keep the watch they have.
      if (!state.mainWatch || state.mainWatch->processId() != process)
        state.mainWatch =
            ProcessWatch::watch(process, [ring = host_.doorbellPoster()] { ring(doorbell(kMainEnded)); });
    } else if (!state.mainWatch && host_.windowRole() == WindowRole::Linked) {
      // The send failed and the main process was never watched, so nothing else would tell that it
      // is gone; the failure is handled as its end. With a watch in place a failed send is
      // ignored, as the watch rings when the process ends.
      OnLinkedDoorbell(doorbell(kMainEnded));
    }
    if (state.reportAgain) {
      state.reportAgain = false;
      scheduleLinkedRefresh();
    }
  }
}

// Keeps the main window's list of linked windows. A closing message removes the sender; any other
// command that gets here is taken as a report and adds or updates it.
void LinkedWindowsComponent::linkedCommand(const IpcCommand& command) {
  if (host_.windowRole() != WindowRole::Main) return;
  // The window must not list itself, or its exit would wait for its own process to close.
  if (command.instanceId == host_.instanceId() ||
      command.clientProcessId == static_cast<std::uint32_t>(::getpid()))
    return;
  LinkedWindowState& state = linkedState();
  if (command.kind == IpcKind::LinkedWindowClosed) {
    if (const LinkedPeer* peer = state.peers.find(command.instanceId))
      appLog(LogCategory::Application, format(u"Linked window {} closed", peer->window));
    // The watch goes together with the entry, so that the process ending a moment later is not
    // taken for a crash.
    state.peers.remove(command.instanceId);
    state.watches.erase(command.instanceId);
    schedulePeersPush();
    // This may have been the last window the exit was waiting for.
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
  // Worked out before upsert, which may change the entry that known points to. An entry with
  // number 0 still counts as new, so a window is logged as joining when it first reports its
  // number.
  const bool isNew = known == nullptr || known->window == 0;
  // Copied for the log line below, because peer is moved into the list.
  const std::uint32_t number = peer.window;
  const std::size_t sources = peer.sources.size();
  // A window the list refuses gets no watch and causes no push.
  if (Status kept = state.peers.upsert(std::move(peer)); !kept) {
    logToOutput(LogCategory::Application, u"A linked window could not join: " + errorText(kept.error()));
    return;
  }
  LinkedWatch& watch = state.watches[command.instanceId];
  // Repeated reports keep the existing watch; a new one is made only when there is none or the
  // instance now has another process id.
  if (!watch.watch || watch.watch->processId() != command.clientProcessId)
    watch.watch = ProcessWatch::watch(command.clientProcessId,
                                      [ring = host_.doorbellPoster()] { ring(doorbell(kLinkedEnded)); });
  if (isNew)
    appLog(LogCategory::Application, format(u"Linked window {} joined ({} source(s))", number, sources));
  // Pushed after known windows' reports too, since the list carries their titles, which may have
  // changed.
  schedulePeersPush();
}

void LinkedWindowsComponent::schedulePeersPush() {
  if (host_.windowRole() != WindowRole::Main || host_.destroyed()) return;
  peersPushTimer_.start(kPeersPushDelayMs);
}

void LinkedWindowsComponent::windowCreated() {
  if (host_.windowRole() == WindowRole::Linked) startLinkedRole();
}

// The timer callbacks call into this component and its host, so none may fire once the window is
// being taken down.
void LinkedWindowsComponent::shutdown() {
  reportTimer_.stop();
  successionTimer_.stop();
  exitPollTimer_.stop();
  peersPushTimer_.stop();
}

void LinkedWindowsComponent::pushPeers() {
  peersPushTimer_.stop();
  if (host_.windowRole() != WindowRole::Main || host_.destroyed() || !executors_.backgroundExecutor()) return;
  // The main window puts itself first, as number 1 and without a title.
  std::vector<LinkedWindowInfo> windows{LinkedWindowInfo{host_.instanceId(), 1, {}, true}};
  std::vector<std::u16string> pipes;
  for (const LinkedPeer& peer : linkedState().peers.peers()) {
    // A window without a number cannot be listed yet; its first report schedules another push.
    if (peer.window == 0) continue;
    windows.push_back(LinkedWindowInfo{peer.instance, peer.window, peer.title, false});
    pipes.push_back(linkedWindowPipe(start_.productName, peer.instance));
  }
  // With no numbered linked window there is nobody to send the list to.
  if (pipes.empty()) return;
  IpcCommand list;
  list.kind = IpcKind::LinkedWindowList;
  list.groupId = host_.groupId();
  list.queryArguments = writeLinkedWindowList(windows);
  postToLinkedWindows(*executors_.backgroundExecutor(), std::move(pipes), std::move(list), kListTimeoutMs,
                      "linked window list");
}

void LinkedWindowsComponent::adoptLinkedWindowList(const IpcCommand& command) {
  // A list from another group is dropped, and one that cannot be read leaves the previous list in
  // place.
  if (host_.windowRole() != WindowRole::Linked || command.groupId != host_.groupId()) return;
  if (auto windows = readLinkedWindowList(command.queryArguments))
    linkedState().groupList = std::move(*windows);
}

// Sends the closing message directly instead of posting it, as a background task might not run
// before the process ends.
void LinkedWindowsComponent::sendLinkedClosing() {
  if (host_.windowRole() != WindowRole::Linked || !linkedState_) return;
  LinkedWindowState& state = *linkedState_;
  // When the main window is known to be gone, the send is skipped rather than waited for.
  if (!state.noMainWindow && !(state.mainWatch && state.mainWatch->hasEnded())) {
    IpcCommand closing;
    closing.kind = IpcKind::LinkedWindowClosed;
    closing.instanceId = host_.instanceId();
    (void)sendIpcCommand(host_.mainPipeName(), closing, kClosingTimeoutMs);
  }
  // Dropped after the message, so the main window ending from now on does not start a succession
  // in a closing window. The window's own socket stops last.
  state.mainWatch.reset();
  state.watches.clear();
  if (state.ownCoordinator) state.ownCoordinator->stop();
}

// True means the command was handed to a background task, not that it arrived: the result of the
// send is not looked at.
bool LinkedWindowsComponent::forwardToPrimary(const IpcCommand& command) {
  // Without any state no loss of the main window has been noticed, so it counts as reachable.
  const bool reachable = linkedState_ == nullptr || !linkedState_->noMainWindow;
  if (host_.windowRole() != WindowRole::Linked || !reachable || !executors_.backgroundExecutor()) {
    status_.setStatus(u"There is no main Varnek window right now - try again in a moment", true);
    return false;
  }
  executors_.backgroundExecutor()->post(
      [pipe = host_.mainPipeName(), command] {
        (void)sendIpcCommand(pipe, command, kForwardTimeoutMs);
        return false;
      },
      "to the main window");
  return true;
}

}  // namespace qv::app
