// Linked windows: starting one with the tabs it is to show, taking the linked role in the new process,
// and opening what the main window handed over.

#include "app/linkedwindows/LinkedWindowsComponent.h"
#include "app/alerts/IAlertServices.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/linkedwindows/ILinkedSettingsSaves.h"
#include "app/mcphttp/IMcpHttpListener.h"
#include "app/metrics/IMetricsCollection.h"
#include "app/output/IAppLogFile.h"
#include "app/status/IStatusText.h"
#include "app/status/IWindowTitle.h"

#include <unistd.h>

#include <QPoint>

#include "app/eventtab/EventIpcChecks.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/linkedwindows/LinkedWindowState.h"
#include "app/livesources/ISourceWatches.h"
#include "app/transfer/ITransferredViews.h"
#include "core/base/Format.h"
#include "core/ids/Identifier.h"
#include "core/log/AppLog.h"
#include "core/text/display/DisplayText.h"
#include "ipc/handover/LinkedWindowStart.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/runtime/RuntimeFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kOwnElectionMs = 3000;

// The kinds a linked window takes on its own socket: show, exit, tabs moved in and questions about
// them, the group's window list, the settings notice and the places where its dragged tabs were dropped.
bool linkedWindowTakes(const IpcCommand& command) {
  // A kind not listed gives false, so a new IpcKind has to be added here before this filter,
  // handed to startServer for the window's own socket, accepts it.
  switch (command.kind) {
    case IpcKind::Activate:
    case IpcKind::Exit:
    case IpcKind::ViewTransfer:
    case IpcKind::LinkedWindowList:
    case IpcKind::TransferQuestion:
    case IpcKind::SettingsNotice:
    case IpcKind::ViewDrop:
    case IpcKind::Ping:
      return true;
    default:
      return false;
  }
}

// Kind 1 is an event log, whose `path` holds the name of the event source and is shown whole; a
// file is shown by the name part of its path.
std::u16string linkedDisplayName(const LinkedSource& source) {
  return source.kind == 1 ? source.path : std::u16string(fileNameOfPath(source.path));
}

}  // namespace

// peers_ is not set here. It is filled by takePeers, which has to run before startLinkedRole and
// keepPositionsAfterChange, as both dereference it.
LinkedWindowsComponent::LinkedWindowsComponent(const FrameServices& services, Hosts hosts)
    : start_(services.start),
      host_(hosts.window),
      strip_(services.strip),
      views_(hosts.views),
      status_(services.status),
      active_(services.activeView),
      settings_(services.settings),
      executors_(services.executors) {}

LinkedWindowsComponent::~LinkedWindowsComponent() = default;

// The state is made on first use. Readers such as windowNumber and ownCoordinator test
// linkedState_ instead of calling this, so that asking does not create it.
LinkedWindowState& LinkedWindowsComponent::linkedState() {
  if (!linkedState_) linkedState_ = std::make_unique<LinkedWindowState>();
  return *linkedState_;
}

// Without a state the number is 1, the same value a fresh LinkedWindowState starts with.
std::uint32_t LinkedWindowsComponent::windowNumber() const {
  return linkedState_ ? linkedState_->number.number : 1;
}

// Null until startLinkedRole has won the election for the window's own socket. The state keeps
// ownership of the returned pointer.
InstanceCoordinator* LinkedWindowsComponent::ownCoordinator() {
  return linkedState_ ? linkedState_->ownCoordinator.get() : nullptr;
}

// The result can be dropped because the caller needs no handle on the new window. View positions
// are not copied, and no placement is asked for.
void LinkedWindowsComponent::spawnLinkedWindow(const std::vector<LinkedSource>& sources,
                                               std::uint64_t active) {
  static_cast<void>(spawnLinked(sources, active, false, std::nullopt));
}

// Checks that a window may be started, builds the request, starts the process and, in the main
// window, records the new peer. Nullopt means no process was started. Apart from the standalone
// case, which returns silently, each refusal or failure leaves a message in the status.
std::optional<LinkedWindowsComponent::SpawnedWindow> LinkedWindowsComponent::spawnLinked(
    const std::vector<LinkedSource>& sources, std::uint64_t active, bool copyViewState,
    std::optional<QPoint> placement) {
  if (host_.windowRole() == WindowRole::Standalone) return std::nullopt;
  if (host_.forensicActive()) {
    status_.setStatus(u"Forensic Mode is one window: open the source as another tab or a split instead.",
                      true);
    return std::nullopt;
  }
  LinkedWindowState& state = linkedState();
  // Only the main window keeps the peer list, so only there can its size be held against the
  // limit.
  if (host_.windowRole() == WindowRole::Main && state.peers.size() >= kMaxLinkedPeers) {
    status_.setStatus(format(u"At most {} linked windows can be open", kMaxLinkedPeers), true);
    return std::nullopt;
  }
  LinkedGroupRequest request;
  request.group = host_.groupId();
  auto instance = newRandomId();
  if (!instance) {
    status_.setStatus(u"The linked window could not be started: " + errorText(instance.error()), true);
    return std::nullopt;
  }
  request.instance = *instance;
  request.parent = host_.instanceId();
  request.parentPid = static_cast<std::uint32_t>(::getpid());
  // Sources beyond kMaxLinkedSources are dropped. `active` is then checked against the shortened
  // list: with 3 sources kept, 2 stays 2 and 5 becomes 0.
  request.sources.assign(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(sources.size(), kMaxLinkedSources)));
  request.active = active < request.sources.size() ? active : 0;
  request.copyViewState = copyViewState;
  if (placement) request.placement = std::make_pair(placement->x(), placement->y());
  std::vector<std::u16string> names;
  for (const LinkedSource& source : request.sources) names.push_back(linkedDisplayName(source));

  auto started = startLinkedWindowProcess(start_.paths.executablePath, request, start_.paths.portable,
                                          start_.productName);
  if (!started) {
    const std::u16string why = errorText(started.error());
    logToOutput(LogCategory::Application, u"A linked window could not be started: " + why);
    status_.setStatus(u"The linked window could not be started: " + why, true);
    return std::nullopt;
  }
  // A linked window that starts another one records neither a peer nor a watch here.
  if (host_.windowRole() == WindowRole::Main) {
    LinkedPeer peer;
    peer.instance = request.instance;
    peer.group = request.group;
    peer.pid = *started;
    // Copied, not moved, because the status message below still reads names.front().
    peer.sources = names;
    peer.active = static_cast<std::uint32_t>(request.active);
    // The peer is moved away here, so the watch is keyed by request.instance. A watch is set only
    // when the list took the peer, which keeps watches from existing without an entry.
    if (state.peers.upsert(std::move(peer))) {
      // The callback captures the poster instead of `this`, since the poster may be called from
      // any thread and after the window is gone. Ring value 1 is kLinkedEnded with zero above the
      // low byte, so the ring does not say which process ended.
      state.watches[request.instance].watch =
          ProcessWatch::watch(*started, [ring = host_.doorbellPoster()] { ring(1); });
    }
  }
  appLog(LogCategory::Application,
         format(u"Starting a linked window with {} source(s)", request.sources.size()));
  if (request.sources.size() == 1) {
    status_.setStatus(u"Opening " + names.front() + u" in a new linked window…", false);
  } else if (request.sources.empty()) {
    status_.setStatus(u"Opening a new linked window…", false);
  } else {
    status_.setStatus(format(u"Opening {} sources in a new linked window…", request.sources.size()), false);
  }
  return SpawnedWindow{request.instance, *started};
}

// Starts a window with an empty source list and returns its instance and process ids, by which the
// caller can tell the new window from the others. A refused or failed start is passed on as
// nullopt.
std::optional<TransferWindow> LinkedWindowsComponent::startWindowForMove(std::optional<QPoint> placement) {
  const std::optional<SpawnedWindow> spawned = spawnLinked({}, 0, false, placement);
  if (!spawned) return std::nullopt;
  return TransferWindow{spawned->instanceId, false, 0, spawned->processId};
}

// Gives the new process its identity in the group: instance id, window number, main process and
// own socket. It does nothing in a window that was not started as a linked one, and it opens no
// tabs; startRequestsRun leads to that.
void LinkedWindowsComponent::startLinkedRole() {
  if (!start_.linked) return;
  LinkedWindowState& state = linkedState();
  // The instance must be taken first, because the scope of the own coordinator below is built from
  // host_.instanceId().
  host_.takeLinkedInstance(start_.linked->instance, peers_->node.nodeId());
  auto folder = ipcRuntimeFolder();
  // When the runtime folder cannot be had, an empty folder name is passed and the start goes on.
  state.number =
      takeLinkedWindowNumber(folder ? *folder : std::u16string(), start_.productName, host_.groupId());
  state.mainProcess = start_.linked->parentPid;
  // The scope is made from product and instance exactly as linkedWindowPipe makes it, which is how
  // other windows work out this socket's name without being told.
  auto own =
      std::make_unique<InstanceCoordinator>(windowInstanceScope(start_.productName, host_.instanceId()));
  own->removeLockFileWhenDone();
  // If the election is not won, `own` is destroyed on return and ownCoordinator() stays null: the
  // window runs on without a socket of its own. The value checks are set before the server starts,
  // so they are in place for its first request.
  if (own->elect({}, kOwnElectionMs) == ElectionResult::Primary) {
    own->setValueChecks(eventLogIpcValueChecks());
    own->startServer(host_.requestsPoster(), linkedWindowTakes);
    state.ownCoordinator = std::move(own);
  }
  appLog(LogCategory::Application, format(u"Linked window {} started", state.number.number));
}

// The tabs are opened before the report goes out, so that it can already cover them.
void LinkedWindowsComponent::startRequestsRun() {
  if (host_.windowRole() != WindowRole::Linked) return;
  keepPositionsAfterChange();
  reportToPrimary();
}

// Opens the sources of the start request as tabs of the active pane and, where asked, restores
// their wrap and paused carets. A source that fails is reported and skipped, and the rest still
// open. It is the receiving end of what linkedSourceOfView fills in.
void LinkedWindowsComponent::keepPositionsAfterChange() {
  if (!start_.linked || !host_.workspace()) return;
  const LinkedGroupRequest& request = *start_.linked;
  std::uint32_t activeView = 0;
  std::size_t notKept = 0;
  for (std::size_t i = 0; i < request.sources.size(); ++i) {
    const LinkedSource& source = request.sources[i];
    ViewTransferDescriptor tab;
    if (source.kind == 1) {
      tab.kind = ViewKind::EventLog;
      tab.events.source = source.path;
    } else {
      tab.file.path = source.path;
      tab.file.format = source.format;
      if (request.copyViewState) {
        tab.file.wrap = source.wrap;
        // A source counts as paused only when it came with a caret: paused at 1200 gives caret and
        // anchor 1200, while paused without a caret opens unpaused with caret 0. Equal caret and
        // anchor mean that no selection is carried over.
        tab.file.paused = source.paused && source.caret.has_value();
        tab.file.caret = source.caret.value_or(0);
        tab.file.anchor = tab.file.caret;
        tab.file.size = source.size;
        if (source.identity)
          tab.file.identity = FileIdentity{source.identity->volume, source.identity->fileId};
      }
    }
    const Checked<std::uint32_t> opened =
        views_.openTransferredSource(host_.workspace()->activePaneId(), tab);
    ViewState* view = opened ? host_.workspace()->findView(*opened) : nullptr;
    // Covers both a failed open and an opened id the workspace does not find; the second has no
    // reason text, so the message ends after the name.
    if (view == nullptr) {
      const std::u16string reason = opened ? std::u16string() : opened.problem();
      status_.setStatus(u"The linked window could not open " + linkedDisplayName(source) +
                            (reason.empty() ? std::u16string() : u": " + reason),
                        true);
      continue;
    }
    if (tab.kind == ViewKind::File) {
      // The caret is kept only on the very file it was taken on, no shorter than it was.
      if (request.copyViewState && tab.file.paused &&
          (!tab.file.identity || !views_.applyTransferredPosition(*view, tab.file)))
        ++notKept;
      peers_->sources.refreshSource(view->documentId);
    }
    // `i` counts request entries, not opened tabs, so a skipped source does not shift the active
    // one: if entry 0 fails and `active` is 1, entry 1 is still activated. If the active entry
    // itself fails, activeView stays 0 and nothing is activated.
    if (i == request.active) activeView = view->viewId;
  }
  if (activeView != 0) host_.activateDocument(activeView);
  host_.refreshWorkspaceView();
  // Counts paused files only, whether they came without an identity or had their position refused.
  // Three paused files, one of each kind and one restored, give 2.
  if (notKept != 0)
    status_.setStatus(
        format(u"{} of the positions could not be kept: the file changed since (rotated or rewritten)",
               notKept),
        true);
}

// Describes an open view as a source for a start request. Nullopt comes back without a workspace,
// for a view that cannot be described and for kinds other than file and event log.
std::optional<LinkedSource> LinkedWindowsComponent::linkedSourceOfView(std::uint32_t viewId,
                                                                       bool copyViewState) {
  if (!host_.workspace()) return std::nullopt;
  // Stored before describeView, so that the description is taken from the view's current tail
  // state.
  host_.storeTailState(viewId);
  auto described = host_.workspace()->describeView(viewId);
  if (!described) return std::nullopt;
  LinkedSource source;
  // An event log carries only its source name, even when copyViewState is set.
  if (described->kind == ViewKind::EventLog) {
    source.kind = 1;
    source.path = described->events.source;
    return source;
  }
  if (described->kind != ViewKind::File) return std::nullopt;
  const FileViewState& file = described->file;
  source.path = file.path;
  source.format = file.format;
  if (!copyViewState) return source;
  source.wrap = file.wrap;
  // Caret, identity and size go along only for a paused file, as the new window restores a
  // position for no other. Identity and size let it check that the caret still belongs to the same
  // file.
  if (file.paused) {
    source.paused = true;
    source.caret = file.caret;
    if (file.identity)
      source.identity = LinkedFileIdentity{file.identity->volumeSerial, file.identity->fileId};
    source.size = file.size;
    const ViewState* active = host_.workspace()->activeView();
    // The time is added only when the described view is the active one.
    if (file.time && active != nullptr && active->viewId == viewId)
      source.time = LinkedSourceTime{file.time->kind, file.time->value};
  }
  return source;
}

void LinkedWindowsComponent::openCopyInNewWindow(std::uint32_t viewId) {
  // spawnLinked refuses a standalone window without a message, so this case is handed to
  // newLinkedWindow instead.
  if (host_.windowRole() == WindowRole::Standalone) {
    newLinkedWindow();
    return;
  }
  // A view that cannot be described as a source starts nothing. Otherwise the single source is
  // also the active one, and its position is copied.
  if (std::optional<LinkedSource> source = linkedSourceOfView(viewId, true))
    spawnLinked({*source}, 0, true, std::nullopt);
}

// Registers this one object under each interface it implements, so that other components reach it
// by role and need not know this class.
void LinkedWindowsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<ILinkedTitle>(*this);
  peers.offer<ILinkedPeers>(*this);
  peers.offer<ILinkedSettings>(*this);
  peers.offer<ILinkedWindowRequests>(*this);
  peers.offer<ITransferGroup>(*this);
  peers.offer<IPrimaryWindow>(*this);
  peers.offer<IOwnMenus>(*this);
}

void LinkedWindowsComponent::takePeers(const PeerDirectory& peers) {
  // Fills the whole set of peers in one step; code that goes through peers_ relies on this having
  // run.
  peers_.take({.sources = peers.take<ISourceWatches>(),
               .alerts = peers.take<IAlertServices>(),
               .metrics = peers.take<IMetricsCollection>(),
               .appLog = peers.take<IAppLogFile>(),
               .mcpHttp = peers.take<IMcpHttpListener>(),
               .title = peers.take<IWindowTitle>(),
               .statusText = peers.take<IStatusText>(),
               .saves = peers.take<ILinkedSettingsSaves>(),
               .node = peers.take<INodeIdentity>()});
}

}  // namespace qv::app
