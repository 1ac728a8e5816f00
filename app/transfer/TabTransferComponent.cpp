// Moving a tab to another window of the group: choosing the target, describing the tab, handing it
// over on a worker, and closing the tab here only when the other window confirmed it took it.

#include "app/transfer/TabTransferComponent.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/livesources/ISourceWatches.h"
#include "app/transfer/ITabDragFeedback.h"

#include <unistd.h>

#include <algorithm>
#include <cwctype>
#include <thread>

#include <QMenu>
#include <QPoint>

#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/transfer/ITabTransferHost.h"
#include "app/transfer/ITransferGroup.h"
#include "app/transfer/TabTransferState.h"
#include "app/transfer/TransferRefusal.h"
#include "app/transfer/TransferTargets.h"
#include "app/transfer/WindowMenuIds.h"
#include "core/base/Format.h"
#include "core/ids/Identifier.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/leftovers/ProcessLeftovers.h"
#include "ipc/pipe/PipeClient.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Handed to sendViewTransfer as its time limit. The wait happens on a worker thread, so the window
// stays usable while it runs.
constexpr std::uint32_t kTransferTimeoutMs = 10'000;
// Counted in UTF-16 units, and applied before the size of the whole transfer is checked.
constexpr std::size_t kMaxTransferCaption = 512;
constexpr char16_t kStandaloneMove[] =
    u"This window was started separately (--new-instance) - it has no linked windows to move tabs to";

}  // namespace

// Only references are kept, the start request included, so the services and hosts must outlive the
// component. The transfer state is the one thing it owns.
TabTransferComponent::TabTransferComponent(const FrameServices& services, Hosts hosts)
    : start_(services.start),
      host_(hosts.window),
      group_(hosts.group),
      views_(hosts.views),
      status_(services.status),
      active_(services.activeView),
      executors_(services.executors),
      state_(std::make_unique<TabTransferState>()) {}

// Defined here because the header only declares TabTransferState, and unique_ptr needs the
// complete type to delete it.
TabTransferComponent::~TabTransferComponent() = default;

void TabTransferComponent::registerCommands(CommandTable& table) {
  table.add(
      static_cast<std::uint16_t>(kMoveToNewWindow),
      [this](std::uint16_t id) {
        // The command carries no tab, so the workspace's active view stands in for it. Without a
        // workspace or an active view nothing happens.
        if (const ViewState* active = host_.workspace() ? host_.workspace()->activeView() : nullptr)
          onMoveTabCommand(id, active->viewId);
      },
      [this](std::uint16_t) {
        return CommandItemState{
            host_.windowRole() != WindowRole::Standalone && active_.activeView() != nullptr, false};
      },
      // A tab that cannot be handed over is refused at once; the item does not know it before.
      [this](std::uint16_t) {
        return host_.windowRole() != WindowRole::Standalone && active_.activeView() != nullptr &&
               host_.workspace() && checkTabTransfer(*host_.workspace(), active_.activeView()->viewId);
      });
}

// The order of this list is a contract: addTabMenuItems numbers its items by it and
// onMoveTabCommand finds the chosen window by the same index. A standalone window gets an empty
// list.
std::vector<TransferWindow> TabTransferComponent::transferTargets() const {
  std::vector<TransferWindow> targets;
  if (host_.windowRole() == WindowRole::Standalone) return targets;
  if (host_.windowRole() == WindowRole::Linked) {
    bool mainListed = false;
    for (const LinkedWindowInfo& window : group_.linkedGroupList()) {
      if (window.instance == host_.instanceId()) continue;
      mainListed = mainListed || window.primary;
      // The main window is window 1 whatever number the list gives for it. The last 0 stands for a
      // process id that is not known here.
      targets.push_back(
          TransferWindow{window.instance, window.primary, window.primary ? 1 : window.window, 0});
    }
    // The list may not name the main window, for example while it is still empty. It is then put
    // first, without an instance id, which is enough because transferView reaches a main window
    // through mainPipeName. When the main window is lost, it is not offered.
    if (!mainListed && !group_.noMainWindow())
      targets.insert(targets.begin(), TransferWindow{{}, true, 1, 0});
    return targets;
  }
  // In the main window the targets come from its linked peers; one whose window number is still 0
  // is left out.
  for (const LinkedPeer& peer : group_.linkedPeers())
    if (peer.window != 0) targets.push_back(TransferWindow{peer.instance, false, peer.window, 0});
  return targets;
}

// Looks for the title in the group list first, then in the peers, whose title wins when both know
// the window. If neither has one, the label stands alone.
std::u16string TabTransferComponent::transferTargetTitle(const TransferWindow& target) const {
  std::u16string title;
  for (const LinkedWindowInfo& window : group_.linkedGroupList())
    if (window.instance == target.instanceId) title = window.title;
  const std::vector<LinkedPeer>& peers = group_.linkedPeers();
  const auto peer = std::find_if(peers.begin(), peers.end(), [&](const LinkedPeer& known) {
    return known.instance == target.instanceId;
  });
  if (peer != peers.end()) title = peer->title;
  std::u16string label = transferTargetLabel(target);
  // The label is also used inside status sentences, so it is capitalised only in this copy. The
  // test keeps label[0] off an empty string.
  if (!label.empty()) label[0] = static_cast<char16_t>(std::towupper(label[0]));
  return title.empty() ? label : label + u" - " + title;
}

// Checks and describes the tab on the window's side, records it as pending, then leaves the
// sending to a worker. It returns before the outcome is known; OnTransferResults later closes the
// tab or reports why it stays.
void TabTransferComponent::transferView(std::uint32_t viewId, const TransferWindow& target,
                                        const std::u16string& ticket, bool) {
  if (!host_.workspace() || host_.exiting() || host_.workspace()->findView(viewId) == nullptr ||
      !executors_.backgroundExecutor())
    return;
  if (host_.windowRole() == WindowRole::Standalone) {
    status_.setStatus(kStandaloneMove, true);
    return;
  }
  // Comes before the check and describeView, so that what it stores is in place when they look at
  // the tab.
  host_.storeTailState(viewId);
  if (const Checked<void> movable = checkTabTransfer(*host_.workspace(), viewId); !movable) {
    status_.setStatus(movable.problem(), true);
    return;
  }
  // Both the description and the random id can fail; they are tested together, before anything is
  // recorded that would need undoing.
  auto described = host_.workspace()->describeView(viewId);
  auto transferId = newRandomId();
  if (!described || !transferId) {
    status_.setStatus(u"This tab cannot move to another window", true);
    return;
  }
  ViewTransferDescriptor transfer = std::move(*described);
  // The key that ties the worker's result to its pending entry in OnTransferResults.
  transfer.transferId = *transferId;
  transfer.group = host_.groupId();
  transfer.sourceInstance = host_.instanceId();
  transfer.sourceView = viewId;
  transfer.caption = host_.workspace()->displayNameOf(viewId).substr(0, kMaxTransferCaption);
  // The status and log texts are built around the caption and would have a gap without one.
  if (transfer.caption.empty()) transfer.caption = u"tab";
  transfer.ticket = ticket;
  // Measured on the written form once the caption and ticket are in, so the limit covers
  // everything that is sent.
  if (writeViewTransfer(transfer).size() > kMaxViewTransferBytes) {
    status_.setStatus(u"This tab's configuration is too large to move to another window", true);
    return;
  }
  const std::u16string label = transferTargetLabel(target);
  TabTransferState& state = *state_;
  // After this succeeds the task must be posted: only its result takes the entry out again. The
  // time is from the steady clock, so the duration logged later is not upset by a change of the
  // system time.
  if (!state.pending.add(PendingTransfer{transfer.transferId, viewId, transfer.caption, label,
                                         std::chrono::steady_clock::now()})) {
    status_.setStatus(transfer.caption + u" is moving already", false);
    return;
  }
  // A linked window's pipe name is derived from the product name and its instance id; the main
  // window's comes from the host.
  const std::u16string pipe =
      target.primary
          ? host_.mainPipeName()
          : InstanceCoordinator(windowInstanceScope(start_.productName, target.instanceId)).pipeName();
  status_.setStatus(u"Moving " + transfer.caption + u" to " + label + u"…", false);
  appLog(LogCategory::Application, u"Moving a tab to " + label + u": " + transfer.caption);

  // The task captures copies and shared objects, never this or the host, because it can still be
  // running when the window is gone. The descriptor is moved in, so the messages that need its
  // caption come before.
  executors_.backgroundExecutor()->post(
      [alive = host_.aliveFlag(), post = host_.transferResultsPoster(), results = state.results, pipe,
       transfer = std::move(transfer), instance = host_.instanceId(), group = host_.groupId(),
       process = target.processId] {
        TransferLink link;
        link.send = [&](bool question, const std::string& payload, std::uint32_t timeoutMs) {
          IpcCommand command;
          // Questions about a transfer and the transfer itself use the same pipe and identity;
          // only the kind and the payload differ.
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
        ViewTransferOutcome outcome = sendViewTransfer(transfer, process, kTransferTimeoutMs, link);
        {
          // The lock ends with this block, before the window is told, so the window does not wake
          // only to wait for the mutex.
          const std::lock_guard lock(results->mutex);
          results->finished.emplace_back(transfer.transferId, std::move(outcome));
        }
        // Must follow the append: told earlier, the window could find the list empty and leave
        // this result lying until another transfer finishes.
        post();
        return false;
      },
      "view transfer");
}

void TabTransferComponent::moveTabToNewWindow(std::uint32_t viewId, std::optional<QPoint> point,
                                              bool fromDrag) {
  if (!host_.workspace() || host_.workspace()->findView(viewId) == nullptr) return;
  if (host_.windowRole() == WindowRole::Standalone) {
    status_.setStatus(u"This window was started separately (--new-instance) - it cannot open linked windows",
                      true);
    return;
  }
  // A tab that cannot be handed over is refused before a window is started for it.
  if (const Checked<void> movable = checkTabTransfer(*host_.workspace(), viewId); !movable) {
    status_.setStatus(movable.problem(), true);
    return;
  }
  // No ticket is passed, since a new window has no drop place to name. When no window could be
  // started, the tab stays and the status already says why.
  if (std::optional<TransferWindow> spawned = group_.startWindowForMove(point))
    transferView(viewId, *spawned, {}, fromDrag);
}

void TabTransferComponent::addTabMenuItems(QMenu& menu, TabMenuPlace place, std::uint32_t viewId) {
  if (place != TabMenuPlace::Moves) return;
  const bool linked = host_.windowRole() != WindowRole::Standalone;
  // Checked once for both entries: a tab that cannot be handed over disables the single item and
  // the whole submenu.
  const bool movable = host_.workspace() && checkTabTransfer(*host_.workspace(), viewId).hasValue();
  ui::addMenuCommand(
      menu, kMoveToNewWindow,
      menuTextWithShortcut(u"Move to New &Window", static_cast<std::uint32_t>(kMoveToNewWindow)))
      ->setEnabled(linked && movable);
  QMenu* windows = menu.addMenu(ui::toQString(u"Move to Win&dow"));
  const std::vector<TransferWindow> targets = transferTargets();
  // Item ids follow the index, so the third target gets kFirstWindowEntry + 2. Targets beyond
  // kMaxWindowEntries get no item, which keeps the ids inside the range onMoveTabCommand accepts.
  for (std::size_t i = 0; i < targets.size() && i < static_cast<std::size_t>(kMaxWindowEntries); ++i)
    ui::addMenuCommand(*windows, kFirstWindowEntry + static_cast<int>(i),
                       escapeMenuAmpersands(transferTargetTitle(targets[i])));
  windows->setEnabled(!targets.empty() && movable);
}

bool TabTransferComponent::takeTabMenuCommand(int commandId, std::uint32_t viewId) {
  return onMoveTabCommand(commandId, viewId);
}

// Shared by the command and the tab menu. False means the id is not handled here; true means it
// was recognised, even if the move itself was then refused.
bool TabTransferComponent::onMoveTabCommand(int commandId, std::uint32_t viewId) {
  if (commandId == kMoveToNewWindow) {
    moveTabToNewWindow(viewId, std::nullopt, false);
    return true;
  }
  if (commandId == cmd::kOpenCopyInNewWindow) {
    group_.openCopyInNewWindow(viewId);
    return true;
  }
  if (commandId < kFirstWindowEntry || commandId >= kFirstWindowEntry + kMaxWindowEntries) return false;
  // The targets are gathered anew rather than kept from the menu, so the group may have shrunk
  // since; an index past the end is turned down.
  const std::vector<TransferWindow> targets = transferTargets();
  const auto index = static_cast<std::size_t>(commandId - kFirstWindowEntry);
  if (index >= targets.size()) return false;
  transferView(viewId, targets[index], {}, false);
  return true;
}

void TabTransferComponent::OnTransferResults() {
  TabTransferState& state = *state_;
  std::vector<std::pair<std::u16string, ViewTransferOutcome>> finished;
  {
    const std::lock_guard lock(state.results->mutex);
    // Takes all results at once and frees the lock before tabs are closed. One call may thus
    // handle several transfers, and a later one may find nothing.
    finished.swap(state.results->finished);
  }
  for (const auto& [transferId, outcome] : finished) {
    // Taking the entry out settles the transfer; a result without an entry is ignored.
    const std::optional<PendingTransfer> pending = state.pending.take(transferId);
    if (!pending) continue;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                          pending->time)
                        .count();
    const std::u16string settled = outcome.settledByStatus ? u" (settled by its status)" : u"";
    if (outcome.taken) {
      appLog(LogCategory::Application,
             format(u"Tab moved to {} in {} ms{}: {}", pending->target, ms, settled, pending->caption));
      // The tab may have been closed here while it was moving. The move still counts as done, so
      // the status and the refresh follow either way.
      if (host_.workspace() && host_.workspace()->findView(pending->view) != nullptr)
        host_.closeView(pending->view);
      status_.setStatus(
          outcome.reply.alreadyOpen
              ? format(u"{} was open in {} already - shown there", pending->caption, pending->target)
              : format(u"Moved {} to {}", pending->caption, pending->target),
          false);
      group_.scheduleLinkedRefresh();
      continue;
    }
    // Without a clear answer the tab is kept: it may then show in both windows, but it is not
    // lost.
    const bool unanswered = outcome.uncertain;
    logToOutput(LogCategory::Application,
                format(u"A tab was not moved to {}: {}{}{} ({} ms)", pending->target, outcome.text, settled,
                       std::u16string_view(unanswered ? u" - it may have opened there too" : u""), ms),
                pending->caption);
    status_.setStatus(
        unanswered ? format(u"{} stays here - {} did not answer; it may show the tab too", pending->caption,
                            pending->target)
                   : format(u"{} stays here - {}: {}", pending->caption, pending->target, outcome.text),
        true);
  }
}

void TabTransferComponent::subscribe(FrameEvents& events) {
  // The message's value is ignored, because the results themselves wait in the shared list.
  events.messages.subscribe(FrameMessage::TabTransfer, [this](std::uint64_t) { OnTransferResults(); });
}

void TabTransferComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ITabTransferRequests>(*this);
  peers.offer<ITabDragTransfer>(*this);
  peers.offer<ITabMenuItems>(*this);
}

void TabTransferComponent::takePeers(const PeerDirectory& peers) {
  // These peers are made after this component, so they cannot be constructor arguments and may be
  // used only between this call and releasePeers.
  peers_.take({.sources = peers.take<ISourceWatches>(), .drags = peers.take<ITabDragFeedback>()});
}

}  // namespace qv::app
